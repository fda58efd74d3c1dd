// Lists the entries of one folder, "." and ".." included, in the order the file system
// returns them. The tree walk filters and sorts.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/error_codes.h"
#include "platform/record_head.h"

namespace Tallyroot::platform {

// Identifies a folder on its volume (device and inode, or volume serial and file index), so
// that the walk can tell a folder it is already inside from a new one.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FolderIdentity&) const = default;
};

// The volume of a folder whose identity could not be asked.
inline constexpr std::uint64_t kUnknownVolume = ~std::uint64_t{0};

inline constexpr std::size_t kMaxNameUnits = 512;

struct FoundEntry {
  RecordHead head;
  // What the entry is on its volume (a link followed), so that a folder can be told from
  // whatever replaced it by the time the walk enters it; kUnknownVolume where the listing
  // cannot tell.
  FolderIdentity identity{kUnknownVolume, 0};
  std::uint32_t nameLength = 0;  // in UTF-16 code units, without a terminator
  char16_t name[kMaxNameUnits + 1] = {};
};

class DirectorySearch {
 public:
  DirectorySearch();
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // Starts listing `folderPath` and fills `entry` with its first entry. Returns
  // kErrorSuccess, or the error code when the folder cannot be listed (a folder without any
  // entry reports kErrorFileNotFound). With `followLink` false, a folder that is itself a
  // link (a reparse point) is not listed: kErrorCantResolveFilename.
  ErrorCode first(std::u16string_view folderPath, FoundEntry& entry, bool followLink = true);
  // Fills `entry` with the next entry: kErrorSuccess, kErrorNoMoreFiles at the end, or an error.
  ErrorCode next(FoundEntry& entry);
  // The identity of the folder being listed; valid after a successful first().
  FolderIdentity identity() const;
  void close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Tallyroot::platform
