// A folder's listing read completely ahead of the walk, to be replayed when the walk gets
// there: the same entries, the same identity, the same errors, in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_search.h"
#include "platform/error_codes.h"
#include "walk/file_system_view.h"

namespace Tallyroot {

class RecordedListing {
 public:
  // Lists `folderPath` to its end (or its first error) with a search of `fileSystem`; without
  // `followLink` a folder that is itself a link is not listed.
  void record(const FileSystemView& fileSystem, std::u16string_view folderPath, bool followLink);

  // Replay: the result of the search's first() and next() calls, in turn.
  platform::ErrorCode first(platform::FoundEntry& entry);
  platform::ErrorCode next(platform::FoundEntry& entry);
  platform::FolderIdentity identity() const { return identity_; }

  // The listing as recorded: whether it went to its end without an error, and its entries.
  bool complete() const {
    return firstResult_ == platform::kErrorSuccess && endResult_ == platform::kErrorNoMoreFiles;
  }
  // Whether the listing failed for want of descriptors or memory: a trouble of the run at that
  // moment rather than of the folder.
  bool shortOfResources() const {
    return platform::isShortOfResources(firstResult_) || platform::isShortOfResources(endResult_);
  }
  std::size_t size() const { return heads_.size(); }
  const platform::RecordHead& head(std::size_t index) const { return heads_[index]; }
  std::u16string_view name(std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : nameEnds_[index - 1];
    return std::u16string_view(names_).substr(start, nameEnds_[index] - start);
  }

 private:
  platform::ErrorCode deliver(platform::FoundEntry& entry);

  platform::ErrorCode firstResult_ = platform::kErrorSuccess;
  platform::ErrorCode endResult_ = platform::kErrorNoMoreFiles;
  platform::FolderIdentity identity_;
  std::vector<platform::RecordHead> heads_;
  std::vector<platform::FolderIdentity> identities_;
  std::vector<std::uint32_t> nameEnds_;
  std::u16string names_;
  std::size_t replayed_ = 0;
};

}  // namespace Tallyroot
