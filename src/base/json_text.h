// JSON text for -json. Everything written is ASCII: every character beyond it is a \u escape
// (a pair of them beyond U+FFFF), so the output reads the same whatever code page standard
// output is converted to, and a parser gets the exact characters back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tallyroot {

// Appends `text` as a JSON string, quotes included.
void appendJsonString(std::u16string& out, std::u16string_view text);
// Appends the member "key": <name as a string> for a file or folder name; a name that is not
// valid Unicode gets U+FFFD in its place where it is not, and a second member "<key>_raw" with
// the system's exact units in hexadecimal (see platform/system_words.h).
void appendJsonName(std::u16string& out, std::u16string_view key, std::u16string_view name);
// Appends "key": value.
void appendJsonNumber(std::u16string& out, std::u16string_view key, std::uint64_t value);
void appendJsonText(std::u16string& out, std::u16string_view key, std::u16string_view text);

}  // namespace Tallyroot
