// The lines of a checksum list: the key "%i*%s" (path index, relative path with '\' between
// levels) followed by an ending by element kind and checksum type, and the order of keys
// that matches the walk's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/checksum_type.h"
#include "base/element_record.h"

namespace Tallyroot {

// Appends "||\r\n", the ending of a folder line.
void appendFolderEnding(std::u16string& line);
// Appends the ending of a file line for the checksum type: "|length|checksum\r\n" (crc, md5,
// sha256),
// "|length|created,modified\r\n" (date) or "|length\r\n" (none).
void appendFileEnding(std::u16string& line, ChecksumType checksumType, const ElementRecord& record,
                      const std::uint32_t* checksum);

bool isFolderLine(std::u16string_view line);

enum class KeyOrder { kCurrentFirst, kSame, kStoredFirst };

// A key taken apart once, so that comparing it parses nothing: the path index as a number and
// the relative path ('\' between levels), a view into the key's text.
struct ListKey {
  std::uint64_t index = 0;
  std::u16string_view path;
};

// Takes "index*path" apart; keys come from the program's own lines, whose index is always
// plain decimal digits.
ListKey splitListKey(std::u16string_view key);

// Orders the current element's key against a stored key in the order the walk visits
// elements: path indexes as numbers, then the relative paths level by level, each pair of
// names compared as the walk sorts a folder (folded to lower case, names that fold alike by
// their code units), a folder before its contents. kSame only for keys that name exactly the
// same element; the order is a strict weak order.
KeyOrder compareKeys(const ListKey& current, const ListKey& stored);
// The same for two keys as text.
KeyOrder compareKeys(std::u16string_view current, std::u16string_view stored);

// True when the two keys lie in the same folder (equal up to their last name) and their last
// names differ only in letter case: the one element may have been renamed that way.
bool differInLastNameCaseOnly(std::u16string_view current, std::u16string_view stored);

}  // namespace Tallyroot
