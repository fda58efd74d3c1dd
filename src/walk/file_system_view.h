// What the walk asks of the file system: the entries of a folder and the attributes of a
// path. The walk and the listing ahead go through this view, so that tests can hand the walk
// a made-up tree; a run uses the platform's own services.
#pragma once

#include <memory>
#include <string_view>

#include "platform/directory_search.h"
#include "platform/error_codes.h"
#include "platform/record_head.h"

namespace Tallyroot {

// One listing of one folder, with the contract of platform::DirectorySearch.
class FolderSearch {
 public:
  virtual ~FolderSearch() = default;
  // Starts listing `folderPath` (with its trailing separator) and fills `entry` with its first
  // entry; kErrorSuccess or the error code. Without `followLink`, a folder that is itself a
  // link is not listed (kErrorCantResolveFilename).
  virtual platform::ErrorCode first(std::u16string_view folderPath, platform::FoundEntry& entry,
                                    bool followLink) = 0;
  // The next entry: kErrorSuccess, kErrorNoMoreFiles at the end, or an error.
  virtual platform::ErrorCode next(platform::FoundEntry& entry) = 0;
  // Valid after a successful first().
  virtual platform::FolderIdentity identity() const = 0;
};

class FileSystemView {
 public:
  virtual ~FileSystemView() = default;
  virtual std::unique_ptr<FolderSearch> newSearch() const = 0;
  // Fills the attributes, times and length of `head`, following links; kErrorSuccess or the
  // error code.
  virtual platform::ErrorCode queryAttributes(std::u16string_view path,
                                              platform::RecordHead& head) const = 0;
};

// The platform's directory search and attribute query; lives as long as the program.
const FileSystemView& platformFileSystem();

}  // namespace Tallyroot
