#include "driver/options.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Tallyroot {
namespace {

// One expected record: which option, the argument slot it points at, how many parameters.
struct Expected {
  std::uint16_t option;
  std::size_t slot;
  std::uint32_t paramCount;
};

struct ParseCase {
  std::vector<std::u16string> arguments;
  ParseResult result;
  std::vector<Expected> records;
};

std::string describe(const std::vector<std::u16string>& arguments) {
  std::string text;
  for (const std::u16string& argument : arguments) {
    text += '"';
    for (char16_t c : argument) text += static_cast<char>(c);
    text += "\" ";
  }
  return text;
}

// Checks what the run driver relies on after any parse: every option's group lies where its
// row says, holds only that option's records in command-line order, the groups follow the
// order of each option's first occurrence, and nothing else is in the list (except the one
// record of an unknown switch at its end).
void expectGroupsConsistent(const CommandLine& parsed, ParseResult result) {
  const std::vector<ParsedArg>& records = parsed.records();
  std::size_t counted = 0;
  std::vector<std::pair<std::size_t, std::uint16_t>> groupStarts;
  for (std::uint16_t id = 0; id < kOptionCount; ++id) {
    const OptionRow& row = parsed.row(static_cast<OptionId>(id));
    EXPECT_EQ(row.id, id);
    if (row.occurrences == 0) continue;
    counted += row.occurrences;
    ASSERT_LE(std::size_t{row.firstRecord} + row.occurrences, records.size()) << "row " << id;
    EXPECT_EQ(parsed.group(static_cast<OptionId>(id)), records.data() + row.firstRecord);
    for (std::size_t k = 0; k < row.occurrences; ++k) {
      const ParsedArg& record = records[row.firstRecord + k];
      EXPECT_EQ(record.option, id) << "row " << id << " record " << k;
      if (k > 0) {
        EXPECT_LT(records[row.firstRecord + k - 1].params, record.params)
            << "row " << id << ": records not in command-line order";
      }
    }
    groupStarts.emplace_back(row.firstRecord, id);
  }
  if (result == ParseResult::kUnknownSwitch) {
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().option, kUnknownOption);
    ++counted;
  }
  EXPECT_EQ(counted, records.size());
  // Groups, taken in list order, must open in the order their first records were met.
  std::sort(groupStarts.begin(), groupStarts.end());
  for (std::size_t g = 1; g < groupStarts.size(); ++g) {
    const ParsedArg& previous = records[groupStarts[g - 1].first];
    const ParsedArg& current = records[groupStarts[g].first];
    EXPECT_LT(previous.params, current.params) << "group of row " << groupStarts[g].second;
  }
}

void expectParses(const std::vector<ParseCase>& cases, const SwitchSyntax& syntax) {
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(describe(c.arguments));
    CommandLine parsed;
    const ParseResult result = parsed.parse(c.arguments, syntax);
    EXPECT_EQ(result, c.result);
    const std::vector<ParsedArg>& records = parsed.records();
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
      SCOPED_TRACE("record " + std::to_string(k));
      EXPECT_EQ(records[k].option, c.records[k].option);
      EXPECT_EQ(records[k].params, c.records[k].slot);
      EXPECT_EQ(records[k].paramCount, c.records[k].paramCount);
    }
    expectGroupsConsistent(parsed, result);
  }
}

constexpr ParseResult kOk = ParseResult::kOk;
constexpr ParseResult kUnknown = ParseResult::kUnknownSwitch;
constexpr std::uint16_t kBad = kUnknownOption;

TEST(OptionsWindowsSyntax, SwitchNamesAndSpellings) {
  expectParses(
      {
          {{}, kOk, {}},
          // Both switch characters, any letter case, long and short forms.
          {{u"/STORE", u"x"}, kOk, {{kOptionStore, 1, 1}}},
          {{u"-Store", u"x"}, kOk, {{kOptionStore, 1, 1}}},
          {{u"/s", u"x"}, kOk, {{kOptionStoreShort, 1, 1}}},
          {{u"-S", u"x"}, kOk, {{kOptionStoreShort, 1, 1}}},
          {{u"/compare", u"x"}, kOk, {{kOptionCompare, 1, 1}}},
          {{u"-C", u"x"}, kOk, {{kOptionCompareShort, 1, 1}}},
          {{u"/HiDdEn"}, kOk, {{kOptionHidden, 1, 0}}},
          {{u"-SYSTEM"}, kOk, {{kOptionSystem, 1, 0}}},
          {{u"/Checksum", u"crc"}, kOk, {{kOptionChecksum, 1, 1}}},
          {{u"/IgnoreError"}, kOk, {{kOptionIgnoreError, 1, 0}}},
          {{u"-i"}, kOk, {{kOptionIgnoreErrorShort, 1, 0}}},
          {{u"/?"}, kOk, {{kOptionHelp, 1, 0}}},
          {{u"-?"}, kOk, {{kOptionHelp, 1, 0}}},
          // Words after /? are its parameters, not paths.
          {{u"/?", u"foo", u"bar"}, kOk, {{kOptionHelp, 1, 2}}},
          // A switch at the end points past the last argument and has no parameter.
          {{u"a", u"/store"}, kOk, {{kOptionPaths, 0, 0}, {kOptionStore, 2, 0}}},
          // Unknown: abbreviations, doubled or bare switch characters, the POSIX spellings.
          {{u"/st", u"x"}, kUnknown, {{kBad, 0, 0}}},
          {{u"/hid"}, kUnknown, {{kBad, 0, 0}}},
          {{u"/storex"}, kUnknown, {{kBad, 0, 0}}},
          {{u"--store", u"x"}, kUnknown, {{kBad, 0, 0}}},
          {{u"//store", u"x"}, kUnknown, {{kBad, 0, 0}}},
          {{u"/"}, kUnknown, {{kBad, 0, 0}}},
          {{u"-"}, kUnknown, {{kBad, 0, 0}}},
          {{u"-h"}, kUnknown, {{kBad, 0, 0}}},
          // "help" is an option of our own (the usage text with the extra options).
          {{u"/help"}, kOk, {{kOptionLongHelp, 1, 0}}},
          {{u"/ hidden"}, kUnknown, {{kBad, 0, 0}}},
          {{u"/hidden "}, kUnknown, {{kBad, 0, 0}}},
          // A path that starts with a switch character is taken as a switch.
          {{u"/etc"}, kUnknown, {{kBad, 0, 0}}},
          {{u"-file.txt", u"a"}, kUnknown, {{kBad, 0, 0}}},
      },
      kWindowsSwitches);
}

TEST(OptionsWindowsSyntax, PathsAndParameters) {
  expectParses(
      {
          {{u"a", u"b"}, kOk, {{kOptionPaths, 0, 0}, {kOptionPaths, 1, 0}}},
          // Paths stand before the first switch; c is a parameter of hidden, ignored later.
          {{u"a", u"b", u"/hidden", u"c"},
           kOk,
           {{kOptionPaths, 0, 0}, {kOptionPaths, 1, 0}, {kOptionHidden, 3, 1}}},
          // Every argument up to the next switch is a parameter of the switch before it.
          {{u"/hidden", u"a", u"b"}, kOk, {{kOptionHidden, 1, 2}}},
          {{u"a", u"/store", u"x.txt", u"y.txt", u"/checksum", u"md5", u"crc"},
           kOk,
           {{kOptionPaths, 0, 0}, {kOptionStore, 2, 2}, {kOptionChecksum, 5, 2}}},
          // Text that merely contains a switch character later on is not a switch.
          {{u"a-b", u"c/d"}, kOk, {{kOptionPaths, 0, 0}, {kOptionPaths, 1, 0}}},
      },
      kWindowsSwitches);
}

TEST(OptionsWindowsSyntax, RecordsAreGroupedByOptionInOrderOfFirstOccurrence) {
  expectParses(
      {
          // The store group holds x.txt then y.txt, in front of the hidden group.
          {{u"a", u"/store", u"x.txt", u"/hidden", u"/store", u"y.txt"},
           kOk,
           {{kOptionPaths, 0, 0},
            {kOptionStore, 2, 1},
            {kOptionStore, 5, 1},
            {kOptionHidden, 4, 0}}},
          // a, x, z, y: the second /c goes in front of the /s group, which moves up.
          {{u"a", u"/c", u"x", u"/s", u"y", u"/c", u"z"},
           kOk,
           {{kOptionPaths, 0, 0},
            {kOptionCompareShort, 2, 1},
            {kOptionCompareShort, 6, 1},
            {kOptionStoreShort, 4, 1}}},
          // Long and short forms are different rows with groups of their own.
          {{u"/c", u"x", u"/compare", u"y", u"/c", u"z"},
           kOk,
           {{kOptionCompareShort, 1, 1}, {kOptionCompareShort, 5, 1}, {kOptionCompare, 3, 1}}},
          // Three groups that each grow after the others opened.
          {{u"/hidden", u"/s", u"x", u"/system", u"/hidden", u"/s", u"y", u"/system", u"/i"},
           kOk,
           {{kOptionHidden, 1, 0},
            {kOptionHidden, 5, 0},
            {kOptionStoreShort, 2, 1},
            {kOptionStoreShort, 6, 1},
            {kOptionSystem, 4, 0},
            {kOptionSystem, 8, 0},
            {kOptionIgnoreErrorShort, 9, 0}}},
      },
      kWindowsSwitches);
}

TEST(OptionsWindowsSyntax, FirstRecordAndOccurrencesDelimitEachGroup) {
  CommandLine parsed;
  ASSERT_EQ(parsed.parse({u"a", u"/c", u"x", u"/s", u"y", u"/c", u"z"}, kWindowsSwitches), kOk);
  EXPECT_EQ(parsed.row(kOptionPaths).firstRecord, 0);
  EXPECT_EQ(parsed.row(kOptionPaths).occurrences, 1);
  EXPECT_EQ(parsed.row(kOptionCompareShort).firstRecord, 1);
  EXPECT_EQ(parsed.row(kOptionCompareShort).occurrences, 2);
  EXPECT_EQ(parsed.row(kOptionStoreShort).firstRecord, 3) << "the /s group must move from 2 to 3";
  EXPECT_EQ(parsed.row(kOptionStoreShort).occurrences, 1);
  for (OptionId unused : {kOptionHelp, kOptionCompare, kOptionStore, kOptionHidden, kOptionSystem,
                          kOptionChecksum, kOptionIgnoreError, kOptionIgnoreErrorShort}) {
    EXPECT_EQ(parsed.row(unused).occurrences, 0) << "row " << unused;
  }
  // The run driver reads the first parameter through the first record of the group.
  EXPECT_EQ(parsed.group(kOptionCompareShort)->params, 2u);
  EXPECT_EQ(parsed.group(kOptionStoreShort)->params, 4u);
}

TEST(OptionsWindowsSyntax, FirstUnknownSwitchStopsTheParse) {
  expectParses(
      {
          // The later arguments are not looked at, even if they are unknown too.
          {{u"a", u"/bogus", u"/other"}, kUnknown, {{kOptionPaths, 0, 0}, {kBad, 1, 0}}},
          {{u"a", u"/hidden", u"p", u"/bogus", u"/store", u"x"},
           kUnknown,
           {{kOptionPaths, 0, 0}, {kOptionHidden, 2, 1}, {kBad, 3, 0}}},
          // The unknown record goes at the very end, not into a group.
          {{u"/s", u"x", u"/hidden", u"/s", u"y", u"/nope"},
           kUnknown,
           {{kOptionStoreShort, 1, 1},
            {kOptionStoreShort, 4, 1},
            {kOptionHidden, 3, 0},
            {kBad, 5, 0}}},
      },
      kWindowsSwitches);
}

TEST(OptionsWindowsSyntax, EmptyArgumentIsAnUnknownSwitch) {
  expectParses(
      {
          {{u""}, kUnknown, {{kBad, 0, 0}}},
          {{u"a", u""}, kUnknown, {{kOptionPaths, 0, 0}, {kBad, 1, 0}}},
          // Not a parameter either: it ends the switch's parameters and is refused.
          {{u"a", u"/store", u"", u"x"},
           kUnknown,
           {{kOptionPaths, 0, 0}, {kOptionStore, 2, 0}, {kBad, 2, 0}}},
      },
      kWindowsSwitches);
}

TEST(OptionsPosixSyntax, SwitchNamesAndSpellings) {
  expectParses(
      {
          {{u"-store", u"x"}, kOk, {{kOptionStore, 1, 1}}},
          {{u"--store", u"x"}, kOk, {{kOptionStore, 1, 1}}},
          {{u"--STORE", u"x"}, kOk, {{kOptionStore, 1, 1}}},
          {{u"-S", u"x"}, kOk, {{kOptionStoreShort, 1, 1}}},
          {{u"--s", u"x"}, kOk, {{kOptionStoreShort, 1, 1}}},
          {{u"--compare", u"x"}, kOk, {{kOptionCompare, 1, 1}}},
          {{u"--checksum", u"none"}, kOk, {{kOptionChecksum, 1, 1}}},
          {{u"--hidden", u"--system", u"--ignoreerror"},
           kOk,
           {{kOptionHidden, 1, 0}, {kOptionSystem, 2, 0}, {kOptionIgnoreError, 3, 0}}},
          {{u"-i"}, kOk, {{kOptionIgnoreErrorShort, 1, 0}}},
          // The usage text: -?, -h and --help.
          {{u"-?"}, kOk, {{kOptionHelp, 1, 0}}},
          {{u"-h"}, kOk, {{kOptionHelp, 1, 0}}},
          {{u"--help"}, kOk, {{kOptionLongHelp, 1, 0}}},
          {{u"--help", u"me"}, kOk, {{kOptionLongHelp, 1, 1}}},
          // '/' is not a switch character: it starts an absolute path.
          {{u"/etc", u"/tmp", u"-hidden"},
           kOk,
           {{kOptionPaths, 0, 0}, {kOptionPaths, 1, 0}, {kOptionHidden, 3, 0}}},
          {{u"-store", u"/tmp/list.txt"}, kOk, {{kOptionStore, 1, 1}}},
          {{u"/store", u"x"}, kOk, {{kOptionPaths, 0, 0}, {kOptionPaths, 1, 0}}},
          // Unknown spellings.
          {{u"-st", u"x"}, kUnknown, {{kBad, 0, 0}}},
          {{u"--st"}, kUnknown, {{kBad, 0, 0}}},
          {{u"-"}, kUnknown, {{kBad, 0, 0}}},
          {{u"--"}, kUnknown, {{kBad, 0, 0}}},
          {{u"---store"}, kUnknown, {{kBad, 0, 0}}},
          {{u"-/store"}, kUnknown, {{kBad, 0, 0}}},
          {{u"--hel"}, kUnknown, {{kBad, 0, 0}}},
          {{u"-file.txt"}, kUnknown, {{kBad, 0, 0}}},
          {{u""}, kUnknown, {{kBad, 0, 0}}},
          {{u"a", u"-hidden", u""},
           kUnknown,
           {{kOptionPaths, 0, 0}, {kOptionHidden, 2, 0}, {kBad, 2, 0}}},
      },
      kPosixSwitches);
}

TEST(OptionsPosixSyntax, GroupingAndStopAreTheSameAsOnWindows) {
  expectParses(
      {
          {{u"a", u"-c", u"x", u"--s", u"y", u"-c", u"z"},
           kOk,
           {{kOptionPaths, 0, 0},
            {kOptionCompareShort, 2, 1},
            {kOptionCompareShort, 6, 1},
            {kOptionStoreShort, 4, 1}}},
          {{u"a", u"b", u"--hidden", u"c", u"--bogus", u"--other"},
           kUnknown,
           {{kOptionPaths, 0, 0}, {kOptionPaths, 1, 0}, {kOptionHidden, 3, 1}, {kBad, 4, 0}}},
      },
      kPosixSwitches);
}

// Random command lines against a plain model of the grouping: every record goes to the end
// of its option's group, and the groups stand in the order of each option's first occurrence.
TEST(OptionsWindowsSyntax, GroupingMatchesAModelOnRandomCommandLines) {
  const std::vector<std::pair<std::u16string, std::uint16_t>> switches = {
      {u"/store", kOptionStore},
      {u"/s", kOptionStoreShort},
      {u"-c", kOptionCompareShort},
      {u"/compare", kOptionCompare},
      {u"/hidden", kOptionHidden},
      {u"-system", kOptionSystem},
      {u"/i", kOptionIgnoreErrorShort},
      {u"/checksum", kOptionChecksum},
      {u"/?", kOptionHelp},
      {u"/ignoreerror", kOptionIgnoreError},
  };
  std::mt19937 random(20240611);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::u16string> arguments;
    const int paths = static_cast<int>(random() % 4);
    for (int p = 0; p < paths; ++p) arguments.push_back(u"path" + std::u16string(1, u'a' + p));
    const int switchCount = static_cast<int>(random() % 12);
    for (int s = 0; s < switchCount; ++s) {
      arguments.push_back(switches[random() % switches.size()].first);
      const int params = static_cast<int>(random() % 3);
      for (int p = 0; p < params; ++p) arguments.push_back(u"param");
    }

    // The model: groups in order of first occurrence, records in command-line order.
    std::vector<std::uint16_t> groupOrder;
    std::vector<std::vector<Expected>> groups(kOptionCount);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      std::uint16_t option = kOptionPaths;
      std::size_t slot = i;
      std::uint32_t params = 0;
      if (arguments[i] != u"param" && arguments[i].rfind(u"path", 0) != 0) {
        for (const auto& [text, id] : switches) {
          if (text == arguments[i]) option = id;
        }
        slot = i + 1;
        while (i + 1 < arguments.size() && arguments[i + 1] == u"param") ++params, ++i;
      }
      if (groups[option].empty()) groupOrder.push_back(option);
      groups[option].push_back({option, slot, params});
    }
    ParseCase expected{arguments, kOk, {}};
    for (std::uint16_t option : groupOrder) {
      for (const Expected& e : groups[option]) expected.records.push_back(e);
    }
    expectParses({expected}, kWindowsSwitches);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace Tallyroot
