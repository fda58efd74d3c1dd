// The command-line parser: turns the arguments into records grouped by option, in the order
// in which each option first occurred, and counts each option's occurrences. It only checks
// that every switch names a known option; the run driver decides what the options mean.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tallyroot {

enum OptionId : std::uint16_t {
  kOptionPaths = 0,
  kOptionHelp = 1,
  kOptionCompare = 2,
  kOptionCompareShort = 3,
  kOptionStore = 4,
  kOptionStoreShort = 5,
  kOptionHidden = 6,
  kOptionSystem = 7,
  kOptionChecksum = 8,
  kOptionIgnoreError = 9,
  kOptionIgnoreErrorShort = 10,
  // Options of our own, after the eleven above.
  kOptionStatus = 11,
  kOptionQuiet = 12,
  kOptionSummary = 13,
  kOptionExclude = 14,
  kOptionExcludeFrom = 15,
  kOptionVersion = 16,
  kOptionLongHelp = 17,
  kOptionOneFileSystem = 18,
  kOptionNoFollow = 19,
  // Choosing what is walked, and how many threads read.
  kOptionInclude = 20,
  kOptionIncludeFrom = 21,
  kOptionThreads = 22,
  // How results are written: what differs in a [*] result; JSON Lines.
  kOptionDetails = 23,
  kOptionJson = 24,
  // Figures of the run in the progress text.
  kOptionProgress = 25,
  kOptionCount = 26,
};

inline constexpr std::uint16_t kUnknownOption = 0xFFFF;
inline constexpr std::uint16_t kNoLimit = 65535;

struct OptionRow {
  std::u16string_view name;  // empty for the positional row
  std::uint16_t id;
  // Wide enough for any argument count, so that no group can wrap onto another.
  std::uint32_t firstRecord;
  std::uint32_t occurrences;
  // Declared limits, kept as data; the run driver applies the checks that matter.
  std::uint16_t maxOccurrences;
  std::uint16_t minParams;
  std::uint16_t maxParams;
};

struct ParsedArg {
  std::uint16_t option;      // row index, or kUnknownOption
  std::uint32_t paramCount;  // arguments after a switch up to the next switch
  std::size_t params;        // index of the path itself, or of the slot after the switch
};

// How switches are written on a platform.
struct SwitchSyntax {
  std::u16string_view switchCharacters;  // "/-" on Windows, "-" on POSIX
  bool doubleDashPrefix;                 // "--name" accepted as "-name"
  bool helpAliases;                      // "-h" and "--help" accepted as "-?"
};

inline constexpr SwitchSyntax kWindowsSwitches{u"/-", false, false};
inline constexpr SwitchSyntax kPosixSwitches{u"-", true, true};

enum class ParseResult { kOk = 0, kUnknownSwitch = -2 };

class CommandLine {
 public:
  CommandLine();

  // Parses the arguments (without the program name). On kUnknownSwitch the last record
  // names the offending argument.
  ParseResult parse(const std::vector<std::u16string>& arguments, const SwitchSyntax& syntax);

  const OptionRow& row(OptionId id) const { return rows_[id]; }
  const std::vector<ParsedArg>& records() const { return records_; }
  // The argument index of the first word, in command-line order, that stands after a switch
  // beyond the parameters the switch's row declares (maxParams); none when every word is taken.
  std::optional<std::size_t> firstSurplusWord() const;
  // The records of one option, in command-line order.
  const ParsedArg* group(OptionId id) const { return records_.data() + rows_[id].firstRecord; }

 private:
  bool isSwitch(std::u16string_view argument, const SwitchSyntax& syntax) const;
  int findOption(std::u16string_view argument, const SwitchSyntax& syntax) const;
  void addRecord(std::uint16_t row, ParsedArg record);

  OptionRow rows_[kOptionCount];
  std::vector<ParsedArg> records_;
};

}  // namespace Tallyroot
