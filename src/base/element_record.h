// The records every layer shares: one element as the walk lists it (a compact head of what the
// program uses of a directory entry, then its zero-terminated name), its place in its folder's
// list, and one record per path argument, with the sizes derived from one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_head.h"

namespace Tallyroot {

// What the program uses of a listed entry's head: its attributes, its creation and last write
// times and its length. A folder of a million files holds a million of these while it is
// walked, so the access time and the reserved words of the listing are left behind; the
// attributes keep the reparse-point bit for a link alone, which is all the walk asks of a
// reparse tag.
struct ElementHead {
  std::uint32_t dwFileAttributes = 0;
  platform::FileTime ftCreationTime;
  platform::FileTime ftLastWriteTime;
  std::uint32_t nFileSizeHigh = 0;
  std::uint32_t nFileSizeLow = 0;

  // Takes what the program uses of a listing's head.
  void takeFrom(const platform::RecordHead& head) {
    dwFileAttributes = head.dwFileAttributes;
    if (!head.isLink()) dwFileAttributes &= ~platform::kAttributeReparsePoint;
    ftCreationTime = head.ftCreationTime;
    ftLastWriteTime = head.ftLastWriteTime;
    nFileSizeHigh = head.nFileSizeHigh;
    nFileSizeLow = head.nFileSizeLow;
  }

  std::uint64_t size() const { return (std::uint64_t{nFileSizeHigh} << 32) | nFileSizeLow; }
  void setSize(std::uint64_t size) {
    nFileSizeHigh = static_cast<std::uint32_t>(size >> 32);
    nFileSizeLow = static_cast<std::uint32_t>(size);
  }
  bool isDirectory() const { return (dwFileAttributes & platform::kAttributeDirectory) != 0; }
  bool hasNoContents() const { return (dwFileAttributes & platform::kAttributeDevice) != 0; }
  bool isSystem() const { return (dwFileAttributes & platform::kAttributeSystem) != 0; }
  // A symbolic link or a junction (the entry as found in a listing).
  bool isLink() const { return (dwFileAttributes & platform::kAttributeReparsePoint) != 0; }
};
static_assert(sizeof(ElementHead) == 28 && alignof(ElementHead) == 4);

// One element as listed: the head, then its zero-terminated name. A record holds its name
// only: the path of its folder is the walk's to give, once for all the folder's records, so
// that the records of a deep chain of folders take memory in proportion to its depth.
struct ElementRecord : ElementHead {
  static constexpr std::size_t kNameOffset = sizeof(ElementHead);

  char16_t* name() {
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kNameOffset);
  }
  const char16_t* name() const {
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kNameOffset);
  }
  std::u16string_view nameView() const { return std::u16string_view(name()); }
  // The bytes a record with a name of `nameUnits` code units takes, up to where the next
  // record may start.
  static constexpr std::size_t bytesFor(std::size_t nameUnits) {
    return (kNameOffset + sizeof(char16_t) * (nameUnits + 1) + alignof(ElementHead) - 1) &
           ~(alignof(ElementHead) - 1);
  }
};

// A file's checksum slot: crc fills word 0, md5 words 0 to 3, sha256 all eight.
inline constexpr std::size_t kChecksumWords = 8;

// One pointer an entry: a folder of a million files holds a million of them while it is
// walked. A file's checksum lives only during its visit, in the walk's own slot.
struct ElementEntry {
  ElementRecord* record = nullptr;
};

// How many of `count` entries are files (anything but a folder).
inline std::size_t countFiles(const ElementEntry* entries, std::size_t count) {
  std::size_t files = 0;
  for (std::size_t i = 0; i < count; ++i) files += entries[i].record->isDirectory() ? 0 : 1;
  return files;
}

struct PathRecord {
  std::uint8_t isFolder = 0;
  std::u16string root;
};

// Longest path (in code units, without the terminator) a record can hold: the longest path the
// system accepts.
inline constexpr std::size_t kMaxRecordPathUnits = 32767;
// Room kept committed after every slot: a head and the longest path with its terminator.
inline constexpr std::size_t kSlotHeadroom = ElementRecord::bytesFor(kMaxRecordPathUnits);
static_assert(kSlotHeadroom == 65564);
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
