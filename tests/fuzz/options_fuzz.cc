// The command line is the user's: this target parses arguments split from the input and
// checks the records against the arguments they came from.
//
// Input: one byte of choices (bit 0: Windows or POSIX switches), then the arguments as UTF-16
// code units, each ended by a zero unit.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/options.h"
#include "fuzz_input.h"

namespace Tallyroot::fuzz {
namespace {

bool isSwitch(const std::u16string& argument, const SwitchSyntax& syntax) {
  return argument.empty() || syntax.switchCharacters.find(argument[0]) != std::u16string::npos;
}

void checkRecords(const CommandLine& line, const std::vector<std::u16string>& arguments,
                  const SwitchSyntax& syntax, ParseResult result) {
  const std::vector<ParsedArg>& records = line.records();
  std::size_t grouped = 0;
  for (int id = 0; id < kOptionCount; ++id) {
    const OptionRow& row = line.row(static_cast<OptionId>(id));
    if (row.occurrences == 0) continue;
    FUZZ_CHECK(std::size_t{row.firstRecord} + row.occurrences <= records.size());
    grouped += row.occurrences;
    const ParsedArg* group = line.group(static_cast<OptionId>(id));
    for (std::size_t k = 0; k < row.occurrences; ++k) {
      FUZZ_CHECK(group[k].option == id);
      // Within a group, the records keep the command-line order.
      if (k > 0) FUZZ_CHECK(group[k].params > group[k - 1].params);
    }
  }
  // Every record belongs to exactly one group, except the unknown switch that ends a failed
  // parse.
  const std::size_t unknown = result == ParseResult::kUnknownSwitch ? 1 : 0;
  FUZZ_CHECK(grouped + unknown == records.size());
  if (unknown != 0) {
    const ParsedArg& last = records.back();
    FUZZ_CHECK(last.option == kUnknownOption);
    FUZZ_CHECK(last.params < arguments.size());
    FUZZ_CHECK(isSwitch(arguments[last.params], syntax));
  } else {
    FUZZ_CHECK(result == ParseResult::kOk);
  }

  // Groups follow each other in the order in which their options first occurred.
  for (std::size_t i = 1; i < records.size() - unknown; ++i) {
    if (records[i].option == records[i - 1].option) continue;
    const OptionRow& before = line.row(static_cast<OptionId>(records[i - 1].option));
    const OptionRow& after = line.row(static_cast<OptionId>(records[i].option));
    FUZZ_CHECK(line.group(static_cast<OptionId>(before.id))[0].params <
               line.group(static_cast<OptionId>(after.id))[0].params);
  }

  std::size_t covered = 0;  // arguments accounted for by the records
  for (std::size_t i = 0; i < records.size() - unknown; ++i) {
    const ParsedArg& record = records[i];
    if (record.option == kOptionPaths) {
      // A path stands before the first switch and is not one.
      FUZZ_CHECK(record.paramCount == 0);
      FUZZ_CHECK(record.params < arguments.size());
      FUZZ_CHECK(!isSwitch(arguments[record.params], syntax));
      for (std::size_t k = 0; k < record.params; ++k) FUZZ_CHECK(!isSwitch(arguments[k], syntax));
      ++covered;
      continue;
    }
    // The switch itself, then its parameters: none of them a switch, and the next argument
    // after them is one (or there is none).
    FUZZ_CHECK(record.params >= 1 && record.params <= arguments.size());
    FUZZ_CHECK(isSwitch(arguments[record.params - 1], syntax));
    FUZZ_CHECK(record.params + record.paramCount <= arguments.size());
    for (std::size_t k = 0; k < record.paramCount; ++k)
      FUZZ_CHECK(!isSwitch(arguments[record.params + k], syntax));
    const std::size_t next = record.params + record.paramCount;
    FUZZ_CHECK(next == arguments.size() || isSwitch(arguments[next], syntax));
    covered += 1 + record.paramCount;
  }
  // A successful parse accounts for every argument exactly once.
  if (result == ParseResult::kOk) FUZZ_CHECK(covered == arguments.size());
}

}  // namespace
}  // namespace Tallyroot::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tallyroot;
  fuzz::FuzzInput input(data, size);
  const SwitchSyntax& syntax = (input.takeByte() & 1) != 0 ? kWindowsSwitches : kPosixSwitches;
  std::vector<std::u16string> arguments;
  while (!input.empty()) arguments.push_back(input.takeText(0));

  CommandLine line;
  const ParseResult result = line.parse(arguments, syntax);
  fuzz::checkRecords(line, arguments, syntax, result);
  // A second parse with the same parser starts afresh.
  const std::vector<ParsedArg> first = line.records();
  FUZZ_CHECK(line.parse(arguments, syntax) == result);
  FUZZ_CHECK(line.records().size() == first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    FUZZ_CHECK(line.records()[i].option == first[i].option);
    FUZZ_CHECK(line.records()[i].params == first[i].params);
    FUZZ_CHECK(line.records()[i].paramCount == first[i].paramCount);
  }
  return 0;
}
