#include "walk/tree_walk.h"

#include <algorithm>
#include <string>
#include <vector>

#include "actions/action.h"
#include "base/element_paths.h"
#include "base/glob_pattern.h"
#include "checksum/digest_ahead.h"
#include "checksum/file_digest.h"
#include "platform/file_info.h"
#include "platform/interruption.h"
#include "walk/directory_parser.h"
#include "walk/sort_elements.h"

namespace Tallyroot {
namespace {

constexpr std::uint32_t kOutOfMemory = 0x8007000E;  // E_OUTOFMEMORY

std::uint32_t pathIndexOf(const WalkContext& context) {
  return static_cast<std::uint32_t>(context.pathRecords.size());
}

void appendPathRecord(WalkContext& context, std::uint8_t isFolder, std::u16string_view root) {
  PathRecord& record = context.pathRecords.emplace_back();
  record.isFolder = isFolder;
  record.root.assign(root);
}

// A folder's records, and every record listed below it, are needed only while the walk is
// inside the folder: when it leaves, the entries go and the arena drops back to where the
// folder's listing began. Whoever held the records (the digest and listing read-ahead) has
// let go of them by then.
class FolderRecords {
 public:
  FolderRecords(EntryArena& arena, ElementList& list)
      : arena_(arena), list_(list), mark_(arena.mark()) {}
  ~FolderRecords() {
    std::vector<ElementEntry>().swap(list_.entries);
    arena_.releaseTo(mark_);
  }
  FolderRecords(const FolderRecords&) = delete;
  FolderRecords& operator=(const FolderRecords&) = delete;

 private:
  EntryArena& arena_;
  ElementList& list_;
  const EntryArena::Mark mark_;
};

// After a file's visit: the walk stops when the action asks it to, or when the file failed
// and failures are not to be ignored.
bool mustStopAfterFile(const WalkContext& context, bool visited) {
  return context.action->runMustStop() || (!visited && !context.ignoreErrors);
}

bool walkFolder(WalkContext& context, std::u16string_view root, std::u16string_view relative,
                ElementList& list) {
  Action& action = *context.action;
  std::u16string folderPath;
  formatFullPath(folderPath, root, relative);

  ODirectoryParserW reader;
  std::unique_ptr<RecordedListing> recorded;
  if (context.listingAhead && !relative.empty()) recorded = context.listingAhead->take(folderPath);
  const std::int32_t opened = reader.open(folderPath, context.enumFlags, std::move(recorded));
  if (opened == 0) {
    const platform::FolderIdentity identity = reader.identity();
    if (std::find(context.folderChain.begin(), context.folderChain.end(), identity) !=
        context.folderChain.end()) {
      // A link back to a folder this walk is inside: its entry was visited, but entering it
      // would walk the same folders again and again under ever longer paths.
      return true;
    }
    const std::uint64_t topVolume =
        context.folderChain.empty() ? identity.volume : context.folderChain.front().volume;
    if ((context.enumFlags & kEnumOneFileSystem) && identity.volume != topVolume &&
        identity.volume != platform::kUnknownVolume && topVolume != platform::kUnknownVolume) {
      // On another file system: visited, not entered.
      return true;
    }
    context.folderChain.push_back(identity);
  }
  action.enterFolder(folderPath);
  if (opened != 0) {
    action.folderError(folderPath, static_cast<std::uint32_t>(opened));
    return false;
  }

  const FolderRecords records(context.arena, list);
  const std::size_t rootPrefix = root.size() + 1;
  for (;;) {
    ElementRecord* slot = context.arena.currentSlot();
    const std::int32_t result = reader.next(slot);
    if (result == 1) break;
    if (result < 0) {
      action.folderError(folderPath, static_cast<std::uint32_t>(result));
      context.folderChain.pop_back();
      return false;
    }
    // Keep the path relative to the root: the bare name in the top folder, sub\name below.
    char16_t* path = slot->path();
    const std::size_t length = std::char_traits<char16_t>::length(path);
    std::char_traits<char16_t>::move(path, path + rootPrefix, length - rootPrefix + 1);
    if (context.excludes != nullptr &&
        context.excludes->excludes({path, length - rootPrefix}, slot->isDirectory())) {
      continue;  // not listed, not entered; the slot takes the next entry
    }
    appendElement(list, slot);
    if (context.arena.advanceArena() == nullptr) {
      action.folderError(folderPath, kOutOfMemory);
      context.folderChain.pop_back();
      return false;
    }
  }

  ++context.foldersListed;
  sortElements(list.entries.data(), list.entries.size());
  DigestAhead* ahead = context.digest->ahead();
  if (ahead != nullptr) {
    std::vector<std::uint8_t> toRead;
    action.markFilesToRead(pathIndexOf(context), list.entries.data(), list.entries.size(), toRead);
    ahead->beginFolder(root, list.entries.data(), list.entries.size(), toRead.data());
  }
  if (context.listingAhead)
    context.listingAhead->beginFolder(root, list.entries.data(), list.entries.size());
  action.listingSorted(list.entries.data(), list.entries.size());
  action.folderListed();

  bool completed = true;
  for (ElementEntry& entry : list.entries) {
    // An interruption stops the walk between two elements, like any other stop.
    if (platform::interruptionRequested()) {
      completed = false;
      break;
    }
    const ElementRecord& record = *entry.record;
    if (record.isDirectory()) {
      action.visitFolder(root, record, pathIndexOf(context));
      if (isUnfollowedLink(record, context.enumFlags)) {
        if (action.runMustStop()) {
          completed = false;
          break;
        }
        continue;
      }
      if (action.runMustStop() || !walkFolder(context, root, record.pathView(), *entry.children)) {
        completed = false;
        break;
      }
    } else {
      ++context.filesVisited;
      const bool visited =
          action.visitFile(root, *context.digest, entry.checksum, record, pathIndexOf(context));
      if (mustStopAfterFile(context, visited)) {
        completed = false;
        break;
      }
    }
  }
  action.listingDone();
  if (ahead != nullptr) ahead->endFolder();
  if (context.listingAhead) context.listingAhead->endFolder();
  context.folderChain.pop_back();
  return completed;
}

}  // namespace

bool walkFilePath(WalkContext& context, std::u16string_view path) {
  if (platform::interruptionRequested()) return false;
  const std::size_t split = path.find_last_of(nativeSeparator());
  const std::u16string_view root = path.substr(0, split == std::u16string_view::npos ? 0 : split);
  const std::u16string_view name =
      split == std::u16string_view::npos ? path : path.substr(split + 1);

  ElementList list;
  const FolderRecords records(context.arena, list);
  ElementRecord* slot = context.arena.currentSlot();
  if (platform::queryFileAttributes(path, *slot) != platform::kErrorSuccess) return false;
  slot->dwReserved0 = 0;
  slot->dwReserved1 = 0;
  std::char_traits<char16_t>::copy(slot->path(), name.data(), name.size());
  slot->path()[name.size()] = 0;
  appendElement(list, slot);

  ElementEntry& entry = list.entries.back();
  ++context.filesVisited;
  const bool visited =
      context.action->visitFile(root, *context.digest, entry.checksum, *slot, pathIndexOf(context));
  if (mustStopAfterFile(context, visited)) return false;
  appendPathRecord(context, 0, root);
  return true;
}

bool walkFolderPath(WalkContext& context, std::u16string_view path) {
  if (platform::interruptionRequested()) return false;
  ElementList list;
  context.folderChain.clear();
  const bool completed = walkFolder(context, path, u"", list);
  context.folderChain.clear();
  // Only a walk that met every element can tell what is missing: after an early stop the
  // stored lines it did not reach were not checked, and the run already ends as failed.
  if (completed) context.action->endPath(path, pathIndexOf(context));
  appendPathRecord(context, 1, path);
  return completed && !context.action->runMustStop();
}

}  // namespace Tallyroot
