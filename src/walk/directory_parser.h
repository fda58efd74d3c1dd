// Reads the entries of one folder, one at a time, filtered by kind and by the hidden and
// system attributes, straight into a record of the entry store. It reads one entry ahead, so
// that the end of the listing or an error is reported by the call after the last entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directory_search.h"
#include "walk/entry_store.h"
#include "walk/file_system_view.h"
#include "walk/recorded_listing.h"

namespace Tallyroot {

inline constexpr std::uint32_t kEnumFiles = 0x1;
inline constexpr std::uint32_t kEnumFolders = 0x2;
inline constexpr std::uint32_t kEnumFullPath = 0x4;
inline constexpr std::uint32_t kEnumHidden = 0x100;
inline constexpr std::uint32_t kEnumSystem = 0x200;
// Our own: a link to a folder (a reparse point) counts as a system entry and is not entered.
inline constexpr std::uint32_t kEnumNoFollow = 0x10000;
// Our own: a folder on another file system is visited but not entered.
inline constexpr std::uint32_t kEnumOneFileSystem = 0x20000;

// True when the walk must not enter this folder entry because it is a link and links are
// not followed.
inline bool isUnfollowedLink(const platform::RecordHead& head, std::uint32_t flags) {
  return (flags & kEnumNoFollow) && head.isDirectory() && head.isLink();
}
inline bool isUnfollowedLink(const ElementHead& head, std::uint32_t flags) {
  return (flags & kEnumNoFollow) && head.isDirectory() && head.isLink();
}

// Whether a listing with these flags gives the walk this entry (the filter of the parser).
bool isListedEntry(const platform::RecordHead& head, std::u16string_view name, std::uint32_t flags);

class ODirectoryParserW {
 public:
  ODirectoryParserW() = default;
  virtual ~ODirectoryParserW() { close(); }

  // Starts the listing with a search of `fileSystem`, or by replaying `recorded`, a listing
  // read ahead of time, when there is one: 0, or a negative HRESULT when the folder cannot be
  // listed. Without `followLink` a folder that is itself a link is not listed.
  std::int32_t open(const FileSystemView& fileSystem, std::u16string_view folderPath,
                    std::uint32_t flags, std::unique_ptr<RecordedListing> recorded = nullptr,
                    bool followLink = true);
  // 0: the next entry that passes the filter was written into `record`; 1 (S_FALSE): no
  // entry left; negative: the listing failed. Only a result of 0 writes to `record`.
  std::int32_t next(ElementRecord* record);
  void close();

  // The identity of the folder being listed (valid while open).
  platform::FolderIdentity identity() const {
    return recorded_ ? recorded_->identity() : search_->identity();
  }
  // What the entry the last next() wrote was on its volume, as the listing found it.
  platform::FolderIdentity lastIdentity() const { return lastIdentity_; }

 private:
  bool passes() const;
  platform::ErrorCode fetchNext();

  std::uint32_t flags_ = 0;
  std::u16string prefix_;
  platform::FoundEntry findData_;
  std::unique_ptr<FolderSearch> search_;
  std::unique_ptr<RecordedListing> recorded_;
  bool open_ = false;
  std::int32_t status_ = platform::kEFail;
  platform::FolderIdentity lastIdentity_;
};

}  // namespace Tallyroot
