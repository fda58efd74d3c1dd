/*
 * Turns arguments into ParsedArg records kept contiguous per option in records_, with each entry
 * of rows_ holding where its option's group starts and how many records it has. parse clears the
 * counts, records the leading non-switch words as paths, then looks up each switch's row and
 * counts the words after it as its parameters. addRecord inserts each record at the end of its
 * option's group and shifts the groups behind it, so group(id) yields an option's records in
 * command-line order. firstSurplusWord reads the finished records against each row's maxParams.
 */
#include "driver/options.h"

#include "base/case_folding.h"

namespace Tallyroot {
namespace {

// Entry i carries OptionId i, so rows_ can be indexed by id. Row 0, with its empty name, is
// reached only by position, since findOption searches from row 1.
constexpr OptionRow kOptionTable[kOptionCount] = {
    {u"", kOptionPaths, 0, 0, kNoLimit, 1, kNoLimit},
    {u"?", kOptionHelp, 0, 0, kNoLimit, 0, kNoLimit},
    {u"compare", kOptionCompare, 0, 0, 1, 1, 1},
    {u"c", kOptionCompareShort, 0, 0, 1, 1, 1},
    {u"store", kOptionStore, 0, 0, 1, 1, 1},
    {u"s", kOptionStoreShort, 0, 0, 1, 1, 1},
    {u"hidden", kOptionHidden, 0, 0, 1, 0, 0},
    {u"system", kOptionSystem, 0, 0, 1, 0, 0},
    {u"checksum", kOptionChecksum, 0, 0, 1, 1, 1},
    {u"ignoreerror", kOptionIgnoreError, 0, 0, 1, 0, 0},
    {u"i", kOptionIgnoreErrorShort, 0, 0, 1, 0, 0},
    {u"status", kOptionStatus, 0, 0, kNoLimit, 0, 0},
    {u"quiet", kOptionQuiet, 0, 0, kNoLimit, 0, 0},
    {u"summary", kOptionSummary, 0, 0, kNoLimit, 0, 0},
    {u"exclude", kOptionExclude, 0, 0, kNoLimit, 1, 1},
    {u"excludefrom", kOptionExcludeFrom, 0, 0, kNoLimit, 1, 1},
    {u"version", kOptionVersion, 0, 0, kNoLimit, 0, 0},
    // The usage text followed by one line for each option of our own; "?" keeps the usage
    // text alone. Words after it are ignored, as after "?".
    {u"help", kOptionLongHelp, 0, 0, kNoLimit, 0, kNoLimit},
    {u"onefilesystem", kOptionOneFileSystem, 0, 0, kNoLimit, 0, 0},
    {u"nofollow", kOptionNoFollow, 0, 0, kNoLimit, 0, 0},
    {u"include", kOptionInclude, 0, 0, kNoLimit, 1, 1},
    {u"includefrom", kOptionIncludeFrom, 0, 0, kNoLimit, 1, 1},
    {u"threads", kOptionThreads, 0, 0, 1, 1, 1},
    {u"details", kOptionDetails, 0, 0, kNoLimit, 0, 0},
    {u"json", kOptionJson, 0, 0, kNoLimit, 0, 0},
    {u"progress", kOptionProgress, 0, 0, kNoLimit, 0, 0},
};

}  // namespace

CommandLine::CommandLine() {
  // A per-instance copy, because parse rewrites firstRecord and occurrences.
  for (int i = 0; i < kOptionCount; ++i) rows_[i] = kOptionTable[i];
}

bool CommandLine::isSwitch(std::u16string_view argument, const SwitchSyntax& syntax) const {
  // An empty argument counts as a switch without a name, so it is reported as unknown.
  return argument.empty() || syntax.switchCharacters.find(argument[0]) != std::u16string_view::npos;
}

int CommandLine::findOption(std::u16string_view argument, const SwitchSyntax& syntax) const {
  if (argument.empty()) return -1;
  // The first character is the switch character that isSwitch found.
  std::u16string_view name = argument.substr(1);
  // "--store" becomes "store". A bare "--" keeps the name "-", which no row matches.
  if (syntax.doubleDashPrefix && argument.size() > 2 && argument[0] == u'-' &&
      argument[1] == u'-') {
    name = argument.substr(2);
  }
  if (syntax.helpAliases && compareFolded(name, u"h") == 0) {
    // "--h" is as good as "-h"; both ask for the usage text.
    return kOptionHelp;
  }
  for (int row = 1; row < kOptionCount; ++row) {
    if (compareFolded(name, rows_[row].name) == 0) return row;
  }
  return -1;
}

void CommandLine::addRecord(std::uint16_t row, ParsedArg record) {
  OptionRow& option = rows_[row];
  if (option.occurrences == 0) {
    // A first occurrence opens its group at the list's end, so groups are ordered by each option's
    // first occurrence.
    option.firstRecord = static_cast<std::uint32_t>(records_.size());
  } else {
    // The group lies inside the list: every group at or behind the insertion point moves up.
    const std::uint32_t at = option.firstRecord + option.occurrences;
    for (OptionRow& other : rows_) {
      if (&other != &option && other.occurrences != 0 && other.firstRecord >= at)
        ++other.firstRecord;
    }
  }
  // Example: with store at 1 (one record) and exclude at 2, a second store moves exclude to 3 and
  // goes in at 2.
  const std::size_t at = option.firstRecord + option.occurrences;
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), record);
  ++option.occurrences;
}

ParseResult CommandLine::parse(const std::vector<std::u16string>& arguments,
                               const SwitchSyntax& syntax) {
  // firstRecord is left stale here; each option's first record sets it again.
  for (OptionRow& row : rows_) row.occurrences = 0;
  records_.clear();
  std::size_t i = 0;
  // Paths stand before the first switch.
  for (; i < arguments.size() && !isSwitch(arguments[i], syntax); ++i) {
    addRecord(kOptionPaths, {kOptionPaths, 0, i});
  }
  while (i < arguments.size()) {
    const int row = findOption(arguments[i], syntax);
    if (row < 0) {
      // Kept outside every group as the last record; the remaining arguments are not recorded.
      records_.push_back({kUnknownOption, 0, i});
      return ParseResult::kUnknownSwitch;
    }
    // params is the index just past the switch even when no word follows, so it can equal
    // arguments.size().
    ParsedArg record{static_cast<std::uint16_t>(row), 0, i + 1};
    ++i;
    // An empty argument counts as a switch and ends the parameter run.
    for (; i < arguments.size() && !isSwitch(arguments[i], syntax); ++i) ++record.paramCount;
    addRecord(static_cast<std::uint16_t>(row), record);
  }
  return ParseResult::kOk;
}

std::optional<std::size_t> CommandLine::firstSurplusWord() const {
  std::optional<std::size_t> first;
  for (const ParsedArg& record : records_) {
    if (record.option == kOptionPaths || record.option == kUnknownOption) continue;
    const std::uint32_t taken = rows_[record.option].maxParams;
    if (taken == kNoLimit || record.paramCount <= taken) continue;
    // Example: for -threads 4 5, params is 1, paramCount 2 and maxParams 1, so word 2 ("5") is
    // surplus. The minimum is taken because records are grouped by option, not kept in
    // command-line order.
    const std::size_t word = record.params + taken;
    if (!first || word < *first) first = word;
  }
  return first;
}

}  // namespace Tallyroot
