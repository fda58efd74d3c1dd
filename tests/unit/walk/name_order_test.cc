#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/case_folding.h"
#include "support/readable_text.h"
#include "walk/entry_store.h"
#include "walk/sort_elements.h"

namespace Tallyroot {
namespace {

std::string show(std::u16string_view text) {
  return readable(text);
}

// Element records laid out as the entry store lays them out: the head and the zero-terminated
// path, one record after the other in one buffer.
class RecordBuffer {
 public:
  explicit RecordBuffer(const std::vector<std::u16string>& paths) {
    std::size_t bytes = 0;
    for (const std::u16string& path : paths) bytes += recordSize(path);
    storage_.resize(bytes / 8 + 1);
    char* at = reinterpret_cast<char*>(storage_.data());
    for (std::size_t k = 0; k < paths.size(); ++k) {
      auto* record = new (at) ElementRecord();
      record->dwFileAttributes = k % 3 == 0 ? platform::kAttributeDirectory : 0;
      record->setSize(k);
      std::memcpy(record->name(), paths[k].data(), paths[k].size() * sizeof(char16_t));
      record->name()[paths[k].size()] = 0;
      records_.push_back(record);
      at += recordSize(paths[k]);
    }
  }

  // Entries in the given order.
  std::vector<ElementEntry> entries() const {
    std::vector<ElementEntry> list(records_.size());
    for (std::size_t k = 0; k < records_.size(); ++k) list[k].record = records_[k];
    return list;
  }
  // The index of a record in the order given.
  std::size_t indexOf(const ElementRecord* record) const {
    return static_cast<std::size_t>(std::find(records_.begin(), records_.end(), record) -
                                    records_.begin());
  }

 private:
  static std::size_t recordSize(const std::u16string& path) {
    return ElementRecord::bytesFor(path.size());
  }

  std::vector<std::uint64_t> storage_;
  std::vector<ElementRecord*> records_;
};

std::vector<std::u16string> pathsOf(const std::vector<ElementEntry>& entries) {
  std::vector<std::u16string> paths;
  for (const ElementEntry& entry : entries) paths.emplace_back(entry.record->nameView());
  return paths;
}

std::vector<std::u16string> sortedBySortElements(const std::vector<std::u16string>& names) {
  RecordBuffer buffer(names);
  std::vector<ElementEntry> entries = buffer.entries();
  sortElements(entries.data(), entries.size());
  return pathsOf(entries);
}

// Each table row lists names in the order the walk must visit them.
struct OrderCase {
  const char* what;
  std::vector<std::u16string> ordered;
};

const std::vector<OrderCase>& orderCases() {
  static const std::vector<OrderCase> cases = {
      {"b, A, D", {u"A", u"b", u"D"}},
      // Folding goes to lower case: 0x5B to 0x60 lie below every letter of either case.
      {"underscore and brackets before letters",
       {u"[x", u"]x", u"^x", u"_x", u"`x", u"a", u"A0", u"B", u"z", u"Z1", u"{x"}},
      {"a prefix first", {u"a", u"a b", u"a.b", u"a.txt", u"a_b", u"ab"}},
      {"blank, full stop, underscore", {u"a b", u"a.b", u"a_b"}},
      {"digits as characters", {u"1", u"10", u"100", u"11", u"2", u"9", u"90"}},
      {"Latin-1 letters fold and sort after z",
       {u"e", u"f", u"z", u"\u00c9", u"\u00e9a", u"\u00c9b", u"\u00ff"}},
      {"names equal under folding by code units",
       {u"A", u"a", u"ABC", u"AbC", u"Abc", u"aBC", u"abc", u"\u00c9", u"\u00e9"}},
      {"multiplication sign does not fold", {u"\u00d7", u"\u00df", u"\u00e0", u"\u00f7"}},
      {"beyond Latin-1", {u"\u0101", u"\u0100b", u"\u03c3", u"\u03a3x", u"\u0434", u"\u0414z"}},
      {"paths below one folder order by name",
       {u"D\\_c", u"D\\A", u"D\\A b", u"D\\a.txt", u"D\\b"}},
  };
  return cases;
}

TEST(NameOrder, FoldingIsToLowerCase) {
  struct FoldCase {
    char16_t unit;
    char16_t folded;
  };
  const FoldCase cases[] = {
      {u'A', u'a'},     {u'Z', u'z'},     {u'a', u'a'},     {u'_', u'_'},     {u'[', u'['},
      {u'@', u'@'},     {u'\\', u'\\'},   {0xC0, 0xE0},     {0xC9, 0xE9},     {0xD6, 0xF6},
      {0xD7, 0xD7},     {0xD8, 0xF8},     {0xDE, 0xFE},     {0xDF, 0xDF},     {0xE9, 0xE9},
      {0xFF, 0xFF},     {0x100, 0x101},   {0x178, 0xFF},    {0x3A3, 0x3C3},   {0x414, 0x434},
      {0xFF21, 0xFF41}, {0xD800, 0xD800}, {0xDCFF, 0xDCFF}, {0xF05C, 0xF05C},
  };
  for (const FoldCase& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(foldCase(c.unit)), static_cast<unsigned>(c.folded))
        << "unit " << std::hex << static_cast<unsigned>(c.unit);
  }
}

TEST(NameOrder, CompareNamesOrdersEveryPairOfTheTables) {
  for (const OrderCase& c : orderCases()) {
    SCOPED_TRACE(c.what);
    for (std::size_t i = 0; i < c.ordered.size(); ++i) {
      EXPECT_EQ(compareNames(c.ordered[i], c.ordered[i]), 0);
      for (std::size_t j = i + 1; j < c.ordered.size(); ++j) {
        EXPECT_LT(compareNames(c.ordered[i], c.ordered[j]), 0)
            << show(c.ordered[i]) << " should come before " << show(c.ordered[j]);
        EXPECT_GT(compareNames(c.ordered[j], c.ordered[i]), 0)
            << show(c.ordered[j]) << " should come after " << show(c.ordered[i]);
      }
    }
  }
}

TEST(NameOrder, CaseOnlyDifferencesAreEqualUnderFoldingAlone) {
  EXPECT_EQ(compareFolded(u"README.TXT", u"readme.txt"), 0);
  EXPECT_EQ(compareFolded(u"\u00c9t\u00c9", u"\u00e9t\u00e9"), 0);
  EXPECT_EQ(compareFolded(u"\u0414", u"\u0434"), 0);
  EXPECT_LT(compareFolded(u"a", u"a.txt"), 0);
  EXPECT_LT(compareFolded(u"_", u"A"), 0);
  // Unsigned comparison: a high code unit is above every ASCII one.
  EXPECT_GT(compareFolded(u"\uFF5E", u"z"), 0);
  // UTF-16 code units, not code points: a surrogate pair (0xD83D 0xDE00) is below 0xFFFD.
  EXPECT_LT(compareFolded(u"\U0001F600", u"\uFFFD"), 0);
  // Names equal under folding: the code units decide, upper case (lower code) first.
  EXPECT_LT(compareNames(u"A", u"a"), 0);
  EXPECT_LT(compareNames(u"\u00c9", u"\u00e9"), 0);
  EXPECT_LT(compareNames(u"Readme", u"readme"), 0);
}

TEST(NameOrder, SortElementsGivesTheTableOrderFromAnyStart) {
  std::mt19937 random(7);
  for (const OrderCase& c : orderCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::u16string> names = c.ordered;
    std::reverse(names.begin(), names.end());
    EXPECT_EQ(sortedBySortElements(names), c.ordered);
    for (int round = 0; round < 5; ++round) {
      std::shuffle(names.begin(), names.end(), random);
      EXPECT_EQ(sortedBySortElements(names), c.ordered);
    }
  }
}

// Random names from a small alphabet, so that prefixes, case-only differences and exact
// duplicates are common; the alphabet holds the characters the order is particular about.
std::vector<std::u16string> randomNames(std::mt19937& random, std::size_t count,
                                        std::size_t maxLength) {
  static constexpr char16_t kAlphabet[] = u"aAbB_[ .9\u00e9\u00c9\u00d7\u0414\u0434\\";
  const std::size_t alphabetSize = std::size(kAlphabet) - 1;
  std::vector<std::u16string> names(count);
  for (std::u16string& name : names) {
    const std::size_t length = 1 + random() % maxLength;
    for (std::size_t k = 0; k < length; ++k) name += kAlphabet[random() % alphabetSize];
  }
  return names;
}

// Sorts with sortElements and with std::stable_sort under compareNames: the paths must come
// out in the same order, and every entry exactly once.
void expectSortMatchesReference(const std::vector<std::u16string>& names) {
  RecordBuffer buffer(names);
  std::vector<ElementEntry> sorted = buffer.entries();
  sortElements(sorted.data(), sorted.size());

  std::vector<ElementEntry> reference = buffer.entries();
  std::stable_sort(reference.begin(), reference.end(),
                   [](const ElementEntry& a, const ElementEntry& b) {
                     return compareNames(a.record->nameView(), b.record->nameView()) < 0;
                   });
  ASSERT_EQ(pathsOf(sorted), pathsOf(reference));

  std::vector<bool> seen(names.size(), false);
  for (const ElementEntry& entry : sorted) {
    const std::size_t index = buffer.indexOf(entry.record);
    ASSERT_LT(index, names.size());
    EXPECT_FALSE(seen[index]) << "an entry was duplicated";
    seen[index] = true;
  }
}

TEST(NameOrder, SortElementsMatchesStableSortAroundTheInsertionSortThreshold) {
  std::mt19937 random(20240611);
  for (std::size_t count : {0, 1, 2, 3, 15, 16, 17, 18, 31, 32, 33, 34, 47, 64, 65}) {
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE("count " + std::to_string(count) + " round " + std::to_string(round));
      expectSortMatchesReference(randomNames(random, count, round % 2 == 0 ? 2 : 6));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(NameOrder, SortElementsMatchesStableSortOnLargeListings) {
  std::mt19937 random(99);
  for (std::size_t count : {1000, 4097, 30000}) {
    SCOPED_TRACE("count " + std::to_string(count));
    expectSortMatchesReference(randomNames(random, count, 3));
    expectSortMatchesReference(randomNames(random, count, 12));
    if (HasFatalFailure()) return;
  }
}

TEST(NameOrder, SortElementsHandlesPresortedAndUniformListings) {
  std::mt19937 random(3);
  std::vector<std::u16string> names = randomNames(random, 5000, 8);
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return compareNames(a, b) < 0;
  });
  expectSortMatchesReference(names);
  std::reverse(names.begin(), names.end());
  expectSortMatchesReference(names);
  // Every name the same, and every name the same but for letter case.
  expectSortMatchesReference(std::vector<std::u16string>(1000, u"same"));
  std::vector<std::u16string> cased;
  for (int k = 0; k < 1000; ++k) cased.push_back(k % 2 == 0 ? u"Name" : u"nAME");
  expectSortMatchesReference(cased);
}

// The order of the entries must depend only on the input order, so that two walks of an
// unchanged folder produce the same sequence, duplicates included.
TEST(NameOrder, SortElementsIsDeterministic) {
  std::mt19937 random(11);
  for (std::size_t count : {17, 100, 2000}) {
    const std::vector<std::u16string> names = randomNames(random, count, 2);
    RecordBuffer buffer(names);
    std::vector<ElementEntry> first = buffer.entries();
    std::vector<ElementEntry> second = buffer.entries();
    sortElements(first.data(), first.size());
    sortElements(second.data(), second.size());
    for (std::size_t k = 0; k < count; ++k) {
      ASSERT_EQ(first[k].record, second[k].record) << "count " << count << " position " << k;
    }
  }
}

}  // namespace
}  // namespace Tallyroot
