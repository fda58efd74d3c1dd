// The option rows of our own and the checks that keep every argument accounted for: no word
// after a switch is dropped without a word, and no argument count wraps a group onto another.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"

namespace Tallyroot {
namespace {

struct RowCase {
  std::u16string argument;
  OptionId expected;
};

TEST(OptionsOwnRows, EveryNewSwitchIsFoundInBothSyntaxes) {
  const std::vector<RowCase> cases = {
      {u"status", kOptionStatus},           {u"QUIET", kOptionQuiet},
      {u"Summary", kOptionSummary},         {u"exclude", kOptionExclude},
      {u"excludefrom", kOptionExcludeFrom}, {u"version", kOptionVersion},
      {u"help", kOptionLongHelp},           {u"OneFileSystem", kOptionOneFileSystem},
      {u"nofollow", kOptionNoFollow},       {u"Include", kOptionInclude},
      {u"includefrom", kOptionIncludeFrom}, {u"threads", kOptionThreads},
      {u"Progress", kOptionProgress},
  };
  for (const RowCase& c : cases) {
    for (const auto& [syntax, prefix] :
         std::vector<std::pair<SwitchSyntax, std::u16string>>{{kWindowsSwitches, u"/"},
                                                              {kWindowsSwitches, u"-"},
                                                              {kPosixSwitches, u"-"},
                                                              {kPosixSwitches, u"--"}}) {
      CommandLine parsed;
      const std::u16string typed = prefix + c.argument;
      ASSERT_EQ(parsed.parse({u"a", typed}, syntax), ParseResult::kOk)
          << std::string(typed.begin(), typed.end());
      EXPECT_EQ(parsed.row(c.expected).occurrences, 1u);
    }
  }
  // Abbreviations stay unknown, as for the original options.
  CommandLine parsed;
  EXPECT_EQ(parsed.parse({u"a", u"-stat"}, kPosixSwitches), ParseResult::kUnknownSwitch);
  EXPECT_EQ(parsed.parse({u"a", u"/exclude_from", u"x"}, kWindowsSwitches),
            ParseResult::kUnknownSwitch);
}

struct SurplusCase {
  std::vector<std::u16string> arguments;
  std::optional<std::size_t> surplus;  // index of the first word no switch takes
};

TEST(OptionsOwnRows, WordsNoSwitchTakesAreFoundInCommandLineOrder) {
  const std::vector<SurplusCase> cases = {
      {{u"a", u"-hidden"}, std::nullopt},
      {{u"a", u"-hidden", u"b"}, 2},
      {{u"a", u"-system", u"b", u"c"}, 2},
      {{u"a", u"-i", u"b"}, 2},
      {{u"a", u"-ignoreerror", u"b"}, 2},
      {{u"a", u"-store", u"x"}, std::nullopt},
      {{u"a", u"-store", u"x", u"y"}, 3},
      {{u"a", u"-c", u"x", u"y"}, 3},
      {{u"a", u"-compare", u"x", u"y"}, 3},
      {{u"a", u"-checksum", u"crc", u"md5"}, 3},
      // A switch that lacks its parameter has no surplus; that is another message.
      {{u"a", u"-store"}, std::nullopt},
      // Words after the usage switches are ignored.
      {{u"a", u"-?", u"x", u"y"}, std::nullopt},
      {{u"a", u"-help", u"x"}, std::nullopt},
      // Our own switches: exclude and excludefrom take one word, the others none.
      {{u"a", u"-exclude", u"*.tmp"}, std::nullopt},
      {{u"a", u"-exclude", u"*.tmp", u"*.bak"}, 3},
      {{u"a", u"-excludefrom", u"list", u"more"}, 3},
      {{u"a", u"-status", u"x"}, 2},
      {{u"a", u"-quiet", u"x"}, 2},
      {{u"a", u"-summary", u"x"}, 2},
      {{u"a", u"-version", u"x"}, 2},
      {{u"a", u"-onefilesystem", u"x"}, 2},
      {{u"a", u"-nofollow", u"x"}, 2},
      // The groups are not in command-line order; the first word typed is reported.
      {{u"a", u"-store", u"x", u"late", u"-hidden", u"-store", u"y", u"-hidden", u"early"}, 3},
      {{u"a", u"-hidden", u"-store", u"x", u"y", u"-hidden", u"z"}, 4},
  };
  for (const SurplusCase& c : cases) {
    CommandLine parsed;
    ASSERT_EQ(parsed.parse(c.arguments, kPosixSwitches), ParseResult::kOk);
    EXPECT_EQ(parsed.firstSurplusWord(), c.surplus)
        << std::string(c.arguments[1].begin(), c.arguments[1].end()) << " case of "
        << c.arguments.size() << " words";
  }
}

// 65,536 or more arguments must not wrap the group positions or counts: every path stays in
// the paths group, and a switch after them still finds its own parameter.
TEST(OptionsOwnRows, SeventyThousandPathsAreAllKept) {
  constexpr std::size_t kPaths = 70000;
  std::vector<std::u16string> arguments;
  for (std::size_t k = 0; k < kPaths; ++k) arguments.push_back(u"p" + std::u16string(1, u'a'));
  arguments.push_back(u"-hidden");
  arguments.push_back(u"-checksum");
  arguments.push_back(u"none");
  CommandLine parsed;
  ASSERT_EQ(parsed.parse(arguments, kPosixSwitches), ParseResult::kOk);
  const OptionRow& paths = parsed.row(kOptionPaths);
  EXPECT_EQ(paths.occurrences, kPaths);
  EXPECT_EQ(paths.firstRecord, 0u);
  for (std::size_t k = 0; k < kPaths; ++k) {
    ASSERT_EQ(parsed.group(kOptionPaths)[k].option, kOptionPaths);
    ASSERT_EQ(parsed.group(kOptionPaths)[k].params, k);
  }
  EXPECT_EQ(parsed.row(kOptionHidden).firstRecord, kPaths);
  EXPECT_EQ(parsed.row(kOptionChecksum).occurrences, 1u);
  EXPECT_EQ(parsed.group(kOptionChecksum)->params, kPaths + 2);
  EXPECT_EQ(parsed.group(kOptionChecksum)->paramCount, 1u);
  EXPECT_EQ(parsed.firstSurplusWord(), std::nullopt);
}

// 65,535 paths followed by switches: the record after the 65,535th must not land at index 0.
TEST(OptionsOwnRows, SwitchAfter65535PathsKeepsItsParameter) {
  constexpr std::size_t kPaths = 65535;
  std::vector<std::u16string> arguments(kPaths, u"p");
  for (const char16_t* word : {u"-hidden", u"-checksum", u"none", u"-store", u"x"})
    arguments.push_back(word);
  // A second store after the hidden group forces an insertion inside the list.
  arguments.push_back(u"-store");
  arguments.push_back(u"y");
  CommandLine parsed;
  ASSERT_EQ(parsed.parse(arguments, kPosixSwitches), ParseResult::kOk);
  EXPECT_EQ(parsed.row(kOptionPaths).occurrences, kPaths);
  EXPECT_EQ(arguments[parsed.group(kOptionChecksum)->params], u"none");
  EXPECT_EQ(parsed.row(kOptionStore).occurrences, 2u);
  EXPECT_EQ(arguments[parsed.group(kOptionStore)[0].params], u"x");
  EXPECT_EQ(arguments[parsed.group(kOptionStore)[1].params], u"y");
  EXPECT_EQ(parsed.records().size(), kPaths + 4);
}

}  // namespace
}  // namespace Tallyroot
