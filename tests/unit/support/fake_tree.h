// A made-up tree of folders behind the walk's file-system view, and an action that writes
// down every call the walk makes: the walk's tests run on them without a real folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actions/action.h"
#include "base/element_paths.h"
#include "walk/file_system_view.h"

namespace Tallyroot::fake {

using platform::ErrorCode;
using platform::kAttributeDirectory;
using platform::kAttributeHidden;
using platform::kAttributeReparsePoint;
using platform::kAttributeSystem;

inline constexpr std::uint32_t kLink = kAttributeDirectory | kAttributeReparsePoint;

inline std::u16string wide(const std::string& text) {
  std::u16string out;
  for (char c : text) out.push_back(c == '/' ? nativeSeparator() : static_cast<char16_t>(c));
  return out;
}

// ASCII with '/' between levels, whatever the platform's separator.
inline std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c == nativeSeparator() ? '/' : static_cast<char>(c));
  return out;
}

struct FakeEntry {
  FakeEntry(std::string name, std::uint32_t attributes = 0)
      : name(std::move(name)), attributes(attributes) {}
  std::string name;
  std::uint32_t attributes;
};

struct FakeFolder {
  FakeFolder() = default;
  FakeFolder(std::vector<FakeEntry> entries) : entries(std::move(entries)) {}

  std::vector<FakeEntry> entries;
  ErrorCode listError = platform::kErrorSuccess;      // what the search's first() reports
  ErrorCode endResult = platform::kErrorNoMoreFiles;  // what follows the last entry
  std::uint64_t volume = 1;
  std::string sameAs;  // a link: the folder it leads to (same entries, same identity)
  // Which folder it is on its volume; 0: one of its own, by its place in the tree. Another
  // number makes it another folder reached under the same path (through a link above it).
  std::uint64_t index = 0;
};

// A folder that cannot be listed at all.
inline FakeFolder unlistable(ErrorCode error) {
  FakeFolder folder;
  folder.listError = error;
  return folder;
}
// A folder whose listing fails after these entries.
inline FakeFolder failingAfter(std::vector<FakeEntry> entries, ErrorCode error) {
  FakeFolder folder(std::move(entries));
  folder.endResult = error;
  return folder;
}
inline FakeFolder onVolume(std::vector<FakeEntry> entries, std::uint64_t volume) {
  FakeFolder folder(std::move(entries));
  folder.volume = volume;
  return folder;
}
// A link that leads to the folder `target`.
inline FakeFolder linkTo(std::string target) {
  FakeFolder folder;
  folder.sameAs = std::move(target);
  return folder;
}

// Folders by path ('/' between levels, no trailing separator); a folder missing from the map
// cannot be found.
using FakeTree = std::map<std::string, FakeFolder>;

class FakeSearch final : public FolderSearch {
 public:
  explicit FakeSearch(const FakeTree& tree) : tree_(tree) {}

  ErrorCode first(std::u16string_view folderPath, platform::FoundEntry& entry,
                  bool followLink) override {
    std::string path = narrow(folderPath);
    if (!path.empty() && path.back() == '/') path.pop_back();
    auto found = tree_.find(path);
    if (found == tree_.end()) return platform::kErrorPathNotFound;
    if (found->second.listError != platform::kErrorSuccess) return found->second.listError;
    if (!found->second.sameAs.empty()) {
      if (!followLink) return platform::kErrorCantResolveFilename;
      found = tree_.find(found->second.sameAs);
    }
    folder_ = &found->second;
    folderPath_ = path;
    identity_ = identityOf(found);
    // Like the platform's search: "." and ".." come first.
    names_ = {{".", kAttributeDirectory}, {"..", kAttributeDirectory}};
    names_.insert(names_.end(), folder_->entries.begin(), folder_->entries.end());
    return next(entry);
  }

  ErrorCode next(platform::FoundEntry& entry) override {
    if (delivered_ == names_.size()) return folder_->endResult;
    const FakeEntry& next = names_[delivered_++];
    entry.head = {};
    entry.head.dwFileAttributes = next.attributes;
    entry.head.setSize(next.name.size());
    const std::u16string name = wide(next.name);
    std::copy(name.begin(), name.end(), entry.name);
    entry.name[name.size()] = 0;
    entry.nameLength = static_cast<std::uint32_t>(name.size());
    // A folder's identity as a listing finds it: a link's is its target's.
    entry.identity = {platform::kUnknownVolume, 0};
    if (next.attributes & kAttributeDirectory) {
      auto folder = tree_.find(folderPath_ + "/" + next.name);
      if (folder != tree_.end() && !folder->second.sameAs.empty())
        folder = tree_.find(folder->second.sameAs);
      if (folder != tree_.end()) entry.identity = identityOf(folder);
    }
    return platform::kErrorSuccess;
  }

  platform::FolderIdentity identity() const override { return identity_; }

 private:
  // A folder is known by its place in the tree.
  platform::FolderIdentity identityOf(FakeTree::const_iterator folder) const {
    if (folder->second.index != 0) return {folder->second.volume, folder->second.index};
    return {folder->second.volume,
            static_cast<std::uint64_t>(std::distance(tree_.begin(), folder)) + 1};
  }

  const FakeTree& tree_;
  const FakeFolder* folder_ = nullptr;
  std::string folderPath_;
  std::vector<FakeEntry> names_;
  std::size_t delivered_ = 0;
  platform::FolderIdentity identity_;
};

class FakeFileSystem final : public FileSystemView {
 public:
  FakeFileSystem(FakeTree tree, std::map<std::string, std::uint32_t> files = {})
      : tree_(std::move(tree)), files_(std::move(files)) {}

  std::unique_ptr<FolderSearch> newSearch() const override {
    return std::make_unique<FakeSearch>(tree_);
  }
  ErrorCode queryAttributes(std::u16string_view path, platform::RecordHead& head) const override {
    const auto found = files_.find(narrow(path));
    if (found == files_.end()) return platform::kErrorFileNotFound;
    head.dwFileAttributes = found->second;
    head.setSize(7);
    return platform::kErrorSuccess;
  }

 private:
  const FakeTree tree_;
  const std::map<std::string, std::uint32_t> files_;
};

// Writes down every call the walk makes; fails the file and stops at the element it is told
// to.
class RecordingAction final : public Action {
 public:
  RecordingAction(std::string failFile, std::string stopAt)
      : Action(nullptr), failFile_(std::move(failFile)), stopAt_(std::move(stopAt)) {}

  void enterFolder(std::u16string_view folderPath) override {
    calls.push_back("enterFolder " + narrow(folderPath));
  }
  void folderError(std::u16string_view folderPath, std::uint32_t code) override {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", code);
    calls.push_back("folderError " + narrow(folderPath) + " " + hex);
  }
  void folderListed() override { calls.push_back("folderListed"); }
  bool visitFolder(std::u16string_view root, std::u16string_view relative, const ElementRecord&,
                   std::uint32_t) override {
    calls.push_back("visitFolder " + narrow(relative) + " in " + narrow(root));
    stopAt(relative);
    return true;
  }
  bool visitFile(std::u16string_view root, std::u16string_view relative, FileDigestContext&,
                 std::uint32_t*, const ElementRecord&, std::uint32_t) override {
    calls.push_back("visitFile " + narrow(relative) + " in " + narrow(root));
    stopAt(relative);
    return narrow(relative) != failFile_;
  }
  void endPath(std::u16string_view root, std::uint32_t) override {
    calls.push_back("endPath " + narrow(root));
  }

  std::vector<std::string> calls;
  // Called with each visited element's path, after the visit is written down.
  std::function<void(const std::string&)> onVisit;

 private:
  void stopAt(std::u16string_view relative) {
    if (onVisit) onVisit(narrow(relative));
    if (narrow(relative) == stopAt_) requestStop();
  }

  const std::string failFile_;
  const std::string stopAt_;
};

}  // namespace Tallyroot::fake
