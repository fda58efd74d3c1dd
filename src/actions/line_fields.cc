/*
 * Turns a checksum list line into typed fields and describes how two such lines differ.
 * splitLineFields takes the line apart with splitListLine, reads the length as decimal digits and
 * turns a date field's two hexadecimal tick counts into ISO text through isoTime; any other field
 * becomes the checksum with its blanks dropped. changedFields compares a stored and a found
 * LineFields, and describeChanges joins its result into one line.
 */
#include "actions/line_fields.h"

#include <chrono>

#include "actions/list_line.h"
#include "base/format.h"

namespace Tallyroot {
namespace {

// Reads decimal digits or, with base 16, hexadecimal digits of either case; empty text or any
// other unit gives nullopt, so "12a" in base 10 gives nothing rather than 12.
std::optional<std::uint64_t> parseNumber(std::u16string_view text, int base) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return value;
}

std::u16string timeField(std::u16string_view hex) {
  const std::optional<std::uint64_t> ticks = parseNumber(hex, 16);
  // Text that is not hexadecimal, an empty time included, is shown as it stands rather than
  // dropped.
  return ticks ? isoTime(*ticks) : std::u16string(hex);
}

std::u16string lengthText(const std::optional<std::uint64_t>& length) {
  std::u16string text;
  // An absent length stays empty text, so a change between a set and an unset length still shows
  // both sides.
  if (length) appendFormatted(text, u"%I64i", {static_cast<std::int64_t>(*length)});
  return text;
}

}  // namespace

std::u16string isoTime(std::uint64_t ticks) {
  using namespace std::chrono;
  // 1601-01-01 lies 11644473600 seconds before 1970-01-01.
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kEpochDifference = 11'644'473'600;
  const std::int64_t seconds1601 = static_cast<std::int64_t>(ticks / kTicksPerSecond);
  const std::int64_t fraction = static_cast<std::int64_t>(ticks % kTicksPerSecond);
  const std::int64_t unixSeconds = seconds1601 - kEpochDifference;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder: for
  // unixSeconds -1 the step below turns day 0, second -1 into day -1, second 86399, that is
  // 1969-12-31T23:59:59.
  std::int64_t daysSince1970 = unixSeconds / 86400;
  std::int64_t secondOfDay = unixSeconds % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --daysSince1970;
  }
  const year_month_day date{sys_days{days{daysSince1970}}};
  // Pads to two digits by formatting 100 + value and dropping the leading 1: 7 gives "107", then
  // "07".
  const auto two = [](std::int64_t value) {
    std::u16string text;
    appendFormatted(text, u"%i", {static_cast<std::int32_t>(100 + value)});
    return text.substr(1);
  };
  std::u16string seventh;
  // The same trick for the seven digits of the 100 ns fraction: 5 gives "10000005", then
  // "0000005".
  appendFormatted(seventh, u"%i", {static_cast<std::int32_t>(10'000'000 + fraction)});
  std::u16string text;
  appendFormatted(text, u"%i-%s-%sT%s:%s:%s.%sZ",
                  {static_cast<std::int32_t>(static_cast<int>(date.year())),
                   two(static_cast<unsigned>(date.month())), two(static_cast<unsigned>(date.day())),
                   two(secondOfDay / 3600), two(secondOfDay / 60 % 60), two(secondOfDay % 60),
                   seventh.substr(1)});
  return text;
}

LineFields splitLineFields(std::u16string_view line) {
  const ListLineText text = splitListLine(line);
  LineFields fields;
  // Without any '|' nothing is taken apart and every field keeps its default.
  if (!text.hasKeyEnd) return fields;
  fields.path = text.path;
  if (text.folder) {
    fields.folder = true;
    return fields;
  }
  fields.length = parseNumber(text.length, 10);
  if (!text.hasField) return fields;
  const std::u16string_view value = text.field;
  // A comma marks a date field: the created time before it, the modified time after it.
  if (const std::size_t comma = value.find(kTimesSeparator); comma != std::u16string_view::npos) {
    fields.created = timeField(value.substr(0, comma));
    fields.modified = timeField(value.substr(comma + 1));
    return fields;
  }
  for (const char16_t c : value) {
    if (c != u' ') fields.checksum.push_back(c);
  }
  return fields;
}

// The fields are checked in a fixed order (length, checksum, created, modified, name), so the
// description lists them that way; an empty result means the lines agree.
std::vector<FieldChange> changedFields(const LineFields& stored, const LineFields& found) {
  std::vector<FieldChange> changes;
  if (stored.length != found.length)
    changes.push_back({u"length", lengthText(stored.length), lengthText(found.length)});
  if (stored.checksum != found.checksum)
    changes.push_back({u"checksum", stored.checksum, found.checksum});
  if (stored.created != found.created)
    changes.push_back({u"created", stored.created, found.created});
  if (stored.modified != found.modified)
    changes.push_back({u"modified", stored.modified, found.modified});
  // The paths are compared exactly, so a name changed only in letter case counts as a change; they
  // are copied because FieldChange owns its texts.
  if (stored.path != found.path)
    changes.push_back({u"name", std::u16string(stored.path), std::u16string(found.path)});
  return changes;
}

std::u16string describeChanges(const std::vector<FieldChange>& changes) {
  std::u16string text;
  for (const FieldChange& change : changes) {
    if (!text.empty()) text.append(u", ");
    if (change.what == u"name") {
      // Names stay on their line whatever they hold.
      appendFormatted(text, u"%s %s -> %s",
                      {change.what, ShownName{change.stored}, ShownName{change.found}});
    } else {
      appendFormatted(text, u"%s %s -> %s", {change.what, change.stored, change.found});
    }
  }
  return text;
}

}  // namespace Tallyroot
