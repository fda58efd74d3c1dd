/*
 * Binds the walk's file system view to the platform: each search wraps a fresh platform directory
 * search, and attribute queries go straight to the platform call.
 */
#include "walk/file_system_view.h"

#include "platform/file_info.h"

namespace Tallyroot {
namespace {

class PlatformFolderSearch final : public FolderSearch {
 public:
  platform::ErrorCode first(std::u16string_view folderPath, platform::FoundEntry& entry,
                            bool followLink) override {
    return search_.first(folderPath, entry, followLink);
  }
  platform::ErrorCode next(platform::FoundEntry& entry) override { return search_.next(entry); }
  platform::FolderIdentity identity() const override { return search_.identity(); }

 private:
  platform::DirectorySearch search_;
};

class PlatformFileSystem final : public FileSystemView {
 public:
  std::unique_ptr<FolderSearch> newSearch() const override {
    return std::make_unique<PlatformFolderSearch>();
  }
  platform::ErrorCode queryAttributes(std::u16string_view path,
                                      platform::RecordHead& head) const override {
    return platform::queryFileAttributes(path, head);
  }
};

}  // namespace

const FileSystemView& platformFileSystem() {
  // A function-local static is built once on first use, thread-safely, and lives until the program
  // ends, so callers may keep the reference.
  static const PlatformFileSystem fileSystem;
  return fileSystem;
}

}  // namespace Tallyroot
