// The lines of a checksum list: the key "%i*%s" (path index, relative path with '\' between
// levels) followed by an ending by element kind and checksum type, and the order of keys
// that matches the walk's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "walk/entry_store.h"

namespace Tallyroot {

// Appends "||\r\n", the ending of a folder line.
void appendFolderEnding(std::u16string& line);
// Appends the ending of a file line for the checksum type: "|length|checksum\r\n" (crc, md5,
// sha256),
// "|length|created,modified\r\n" (date) or "|length\r\n" (none).
void appendFileEnding(std::u16string& line, char16_t checksumType, const ElementRecord& record,
                      const std::uint32_t* checksum);

bool isFolderLine(std::u16string_view line);

enum class KeyOrder { kCurrentFirst, kSame, kStoredFirst };

// Orders the current element's key against a stored key: path indexes as numbers, then the
// relative paths unit by unit folded to lower case, with '\' below every other character so
// that a folder's contents come right after the folder. Keys that differ only in letter case
// name the same element.
KeyOrder compareKeys(std::u16string_view current, std::u16string_view stored);

}  // namespace Tallyroot
