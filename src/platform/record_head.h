// The fixed head of a directory entry: attributes, three times and the length, laid out
// exactly as the first 44 bytes of a Windows find record so that listings on every platform
// fill the element store the same way.
#pragma once

#include <cstdint>

namespace Tallyroot::platform {

inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
// Windows reserves this bit for devices and never reports it in a listing. Here it marks an
// entry that has no contents to read, whatever the platform: a FIFO, socket or device, and a
// link that cannot be followed (its target is gone, leads round in circles or cannot be
// examined). Such an entry is also a system entry; it is never opened for a checksum.
inline constexpr std::uint32_t kAttributeDevice = 0x40;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
// A reparse point; its kind (the reparse tag) is in dwReserved0.
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
// The reparse tags of a symbolic link and of a junction (mount point). Other tags (cloud
// placeholders, deduplicated files) are no links.
inline constexpr std::uint32_t kReparseTagSymlink = 0xA000000C;
inline constexpr std::uint32_t kReparseTagMountPoint = 0xA0000003;

// 100-nanosecond ticks since 1601-01-01 UTC, low half first.
struct FileTime {
  std::uint32_t dwLowDateTime = 0;
  std::uint32_t dwHighDateTime = 0;

  std::uint64_t ticks() const { return (std::uint64_t{dwHighDateTime} << 32) | dwLowDateTime; }
  static FileTime fromTicks(std::uint64_t t) {
    return {static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(t >> 32)};
  }
};

struct RecordHead {
  std::uint32_t dwFileAttributes = 0;
  FileTime ftCreationTime;
  FileTime ftLastAccessTime;
  FileTime ftLastWriteTime;
  std::uint32_t nFileSizeHigh = 0;
  std::uint32_t nFileSizeLow = 0;
  std::uint32_t dwReserved0 = 0;
  std::uint32_t dwReserved1 = 0;

  std::uint64_t size() const { return (std::uint64_t{nFileSizeHigh} << 32) | nFileSizeLow; }
  void setSize(std::uint64_t size) {
    nFileSizeHigh = static_cast<std::uint32_t>(size >> 32);
    nFileSizeLow = static_cast<std::uint32_t>(size);
  }
  bool isDirectory() const { return (dwFileAttributes & kAttributeDirectory) != 0; }
  bool hasNoContents() const { return (dwFileAttributes & kAttributeDevice) != 0; }
  // A symbolic link or a junction (the entry as found in a listing). A reparse point without
  // a tag counts as a link: Wine marks its links without telling their tag.
  bool isLink() const {
    return (dwFileAttributes & kAttributeReparsePoint) != 0 &&
           (dwReserved0 == 0 || dwReserved0 == kReparseTagSymlink ||
            dwReserved0 == kReparseTagMountPoint);
  }
};
static_assert(sizeof(RecordHead) == 44, "the record head must keep the find-record layout");

}  // namespace Tallyroot::platform
