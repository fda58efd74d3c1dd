// The records every layer shares: one element as the walk lists it (the 44-byte head of a
// directory entry, then its zero-terminated name), its place in its folder's list with its
// checksum slot, and one record per path argument, with the sizes derived from one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_search.h"
#include "platform/record_head.h"

namespace Tallyroot {

// One element as listed: the 44-byte head, then its zero-terminated name. A record holds its
// name only: the path of its folder is the walk's to give, once for all the folder's records,
// so that the records of a deep chain of folders take memory in proportion to its depth.
struct ElementRecord : platform::RecordHead {
  static constexpr std::size_t kNameOffset = sizeof(platform::RecordHead);

  char16_t* name() {
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kNameOffset);
  }
  const char16_t* name() const {
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kNameOffset);
  }
  std::u16string_view nameView() const { return std::u16string_view(name()); }
};

struct ElementList;

// A file's checksum slot: crc fills word 0, md5 words 0 to 3, sha256 all eight.
inline constexpr std::size_t kChecksumWords = 8;

// Two pointers an entry: a folder of a million files holds a million of them while it is
// walked. A file's checksum lives only during its visit, in the walk's own slot.
struct ElementEntry {
  ElementRecord* record = nullptr;
  std::unique_ptr<ElementList> children;  // a folder's own elements; none for a file
};

struct ElementList {
  std::vector<ElementEntry> entries;
  // A folder's own list: what the folder was on its volume when its parent was listed, so that
  // the walk can tell it from whatever replaced it before the walk went in.
  platform::FolderIdentity listedAs{platform::kUnknownVolume, 0};
};

struct PathRecord {
  std::uint8_t isFolder = 0;
  std::u16string root;
};

// Longest path (in code units, without the terminator) a record can hold: the longest path the
// system accepts.
inline constexpr std::size_t kMaxRecordPathUnits = 32767;
// Room kept committed after every slot: a head and the longest path with its terminator.
inline constexpr std::size_t kSlotHeadroom =
    sizeof(platform::RecordHead) + sizeof(char16_t) * (kMaxRecordPathUnits + 1);
static_assert(kSlotHeadroom == 65580);
// The longest checksum field of a list line: the 64 hexadecimal digits of sha256.
inline constexpr std::size_t kLongestChecksumUnits = 64;
// The longest line a list may hold, in code units with its line end: at most 10 digits of path
// index, '*', the longest path, '|', at most 20 characters of length, '|', the longest checksum
// field, CR LF.
inline constexpr std::size_t kMaxListLineUnits =
    10 + 1 + kMaxRecordPathUnits + 1 + 20 + 1 + kLongestChecksumUnits + 2;
// The text buffers of the actions, in code units with the terminator: a full path or a line.
inline constexpr std::size_t kTextBufferUnits = kMaxListLineUnits + 1;

}  // namespace Tallyroot
