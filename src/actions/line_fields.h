// The values a checksum list line holds, taken apart for -details and -json: what a [*]
// result says differs between the stored line and the current one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tallyroot {

struct LineFields {
  std::u16string_view path;  // the relative path, '\' between levels
  bool folder = false;
  std::optional<std::uint64_t> length;
  std::u16string checksum;  // hexadecimal, without blanks; empty for date and none
  std::u16string created;   // date lines: ISO 8601 in UTC, to the 100 ns the list holds
  std::u16string modified;
};

// Takes a line of the program's own form apart ("index*path||" or "index*path|length[|field]",
// with or without its line end).
LineFields splitLineFields(std::u16string_view line);

// One value that differs: its name ("length", "checksum", "created", "modified" or "name"),
// stored then found.
struct FieldChange {
  std::u16string_view what;
  std::u16string stored;
  std::u16string found;
};
std::vector<FieldChange> changedFields(const LineFields& stored, const LineFields& found);

// "length 6 -> 7, checksum 0a1b -> 99f0": the changes as -details shows them.
std::u16string describeChanges(const std::vector<FieldChange>& changes);

// A time of the list (100 ns since 1601-01-01, UTC) as "2024-05-01T12:00:00.0000000Z".
std::u16string isoTime(std::uint64_t ticks);

}  // namespace Tallyroot
