#include "walk/tree_walk.h"

#include <algorithm>
#include <string>
#include <vector>

#include "actions/action.h"
#include "base/element_paths.h"
#include "base/glob_pattern.h"
#include "checksum/digest_ahead.h"
#include "checksum/file_digest.h"
#include "platform/interruption.h"
#include "platform/path_style.h"
#include "walk/directory_parser.h"
#include "walk/read_ahead_shedding.h"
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

// Everything the walk holds while it is inside one folder, let go in one place when it leaves,
// whichever way it leaves: the folder's place on the chain of folders it is inside, the
// announcement of its sorted listing to the action and to the read-ahead, and its records.
// The read-ahead lets go of the records before they are released: the digest workers are
// waited for when their folder ends.
class FolderScope {
 public:
  FolderScope(WalkContext& context, ElementList& list) : context_(context), list_(list) {}
  ~FolderScope() {
    if (announced_) {
      context_.action->listingDone();
      // The lister first: it may still be handing the digest a subfolder of this folder.
      if (context_.listingAhead) context_.listingAhead->endFolder();
      if (DigestAhead* ahead = context_.digest->ahead()) ahead->endFolder();
    }
    if (entered_) context_.folderChain.pop_back();
    if (holdsRecords_) {
      // A folder's records, and every record listed below it, go with it: the arena drops
      // back to where the folder's listing began.
      std::vector<ElementEntry>().swap(list_.entries);
      context_.arena.releaseTo(recordsFrom_);
    }
  }
  FolderScope(const FolderScope&) = delete;
  FolderScope& operator=(const FolderScope&) = delete;

  // The walk is inside the folder: a link back to it is not followed.
  void enter(const platform::FolderIdentity& identity) {
    context_.folderChain.push_back(identity);
    entered_ = true;
  }
  // The records placed from here on belong to this folder.
  void holdRecords() {
    recordsFrom_ = context_.arena.mark();
    holdsRecords_ = true;
  }
  // The sorted listing of `folderPath` below `root` is handed to the read-ahead and to the
  // action.
  void announce(std::u16string_view root, std::u16string_view folderPath) {
    const ElementEntry* entries = list_.entries.data();
    const std::size_t count = list_.entries.size();
    if (DigestAhead* ahead = context_.digest->ahead()) {
      std::vector<std::uint8_t> toRead;
      context_.action->markFilesToRead(pathIndexOf(context_), entries, count, toRead);
      ahead->beginFolder(root, folderPath, entries, count, toRead.data());
    }
    if (context_.listingAhead)
      context_.listingAhead->beginFolder(root, context_.folderChain.back(), entries, count);
    context_.action->listingSorted(entries, count);
    announced_ = true;
  }

 private:
  WalkContext& context_;
  ElementList& list_;
  bool entered_ = false;
  bool holdsRecords_ = false;
  bool announced_ = false;
  EntryArena::Mark recordsFrom_;
};

// After a file's visit: the walk stops when the action asks it to, or when the file failed
// and failures are not to be ignored.
bool mustStopAfterFile(const WalkContext& context, bool visited) {
  return context.action->runMustStop() || (!visited && !context.ignoreErrors);
}

// Starts listing the folder, replaying its listing when it was read ahead: 0, or the error.
std::int32_t openListing(WalkContext& context, std::u16string_view folderPath,
                         std::u16string_view relative, ODirectoryParserW& reader) {
  std::unique_ptr<RecordedListing> recorded;
  if (context.listingAhead && !relative.empty()) recorded = context.listingAhead->take(folderPath);
  return reader.open(*context.fileSystem, folderPath, context.enumFlags, std::move(recorded));
}

// Whether the walk goes into a folder it could open; its entry was visited either way.
bool mayEnter(const WalkContext& context, const platform::FolderIdentity& identity) {
  if (std::find(context.folderChain.begin(), context.folderChain.end(), identity) !=
      context.folderChain.end()) {
    // A link back to a folder this walk is inside: entering it would walk the same folders
    // again and again under ever longer paths.
    return false;
  }
  const std::uint64_t topVolume =
      context.folderChain.empty() ? identity.volume : context.folderChain.front().volume;
  // With -onefilesystem, a folder on another file system is not entered.
  return !((context.enumFlags & kEnumOneFileSystem) && identity.volume != topVolume &&
           identity.volume != platform::kUnknownVolume && topVolume != platform::kUnknownVolume);
}

// Reads the whole listing into the folder's records, leaving out what the excludes match.
// False, after reporting the folder, when the listing fails or memory runs out; false as well
// when the run is interrupted while a huge folder is listed and matched, which takes seconds
// (a folder of usual size is one step of the walk, like a file).
bool readListing(WalkContext& context, ODirectoryParserW& reader, std::u16string_view root,
                 std::u16string_view folderPath, ElementList& list) {
  constexpr std::size_t kEntriesBetweenLooks = 4096;
  const std::size_t rootPrefix = root.size() + 1;
  for (std::size_t entries = 1;; ++entries) {
    if (entries % kEntriesBetweenLooks == 0 && platform::interruptionRequested()) return false;
    ElementRecord* slot = context.arena.currentSlot();
    const std::int32_t result = reader.next(slot);
    if (result == 1) return true;
    if (result < 0) {
      context.action->folderError(folderPath, static_cast<std::uint32_t>(result));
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
      context.action->folderError(folderPath, kOutOfMemory);
      return false;
    }
  }
}

bool walkFolder(WalkContext& context, std::u16string_view root, std::u16string_view relative,
                ElementList& list);

// Visits the sorted entries in turn, each subfolder's contents right after the subfolder.
// False when the walk stopped before the end.
bool visitEntries(WalkContext& context, std::u16string_view root, ElementList& list) {
  Action& action = *context.action;
  for (ElementEntry& entry : list.entries) {
    // An interruption stops the walk between two elements, like any other stop.
    if (platform::interruptionRequested()) return false;
    const ElementRecord& record = *entry.record;
    if (record.isDirectory()) {
      action.visitFolder(root, record, pathIndexOf(context));
      if (isUnfollowedLink(record, context.enumFlags)) {
        if (action.runMustStop()) return false;
        continue;
      }
      if (action.runMustStop() || !walkFolder(context, root, record.pathView(), *entry.children))
        return false;
    } else {
      ++context.filesVisited;
      const bool visited =
          action.visitFile(root, *context.digest, entry.checksum, record, pathIndexOf(context));
      if (mustStopAfterFile(context, visited)) return false;
    }
  }
  return true;
}

// Walks one folder: open it and make sure it may be entered, read its listing, sort and
// announce it, visit its entries, and leave it (the scope does that on every way out).
bool walkFolder(WalkContext& context, std::u16string_view root, std::u16string_view relative,
                ElementList& list) {
  std::u16string folderPath;
  formatFullPath(folderPath, root, relative);
  ODirectoryParserW reader;
  FolderScope scope(context, list);

  std::int32_t opened = openListing(context, folderPath, relative, reader);
  // Out of descriptors or memory: the read-ahead lets go of what it holds, and the walk tries
  // once more on its own before it gives up on the run.
  if (opened < 0 && platform::isShortOfResources(static_cast<std::uint32_t>(opened) & 0xFFFF) &&
      shedReadAhead(context)) {
    opened = openListing(context, folderPath, relative, reader);
  }
  if (opened == 0) {
    if (!mayEnter(context, reader.identity())) return true;
    scope.enter(reader.identity());
  }
  context.action->enterFolder(folderPath);
  if (opened != 0) {
    context.action->folderError(folderPath, static_cast<std::uint32_t>(opened));
    return false;
  }

  scope.holdRecords();
  if (!readListing(context, reader, root, folderPath, list)) return false;
  ++context.foldersListed;
  sortElements(list.entries.data(), list.entries.size());
  scope.announce(root, folderPath);
  context.action->folderListed();

  return visitEntries(context, root, list);
}

}  // namespace

bool walkFilePath(WalkContext& context, std::u16string_view path) {
  if (platform::interruptionRequested()) return false;
  const auto [root, name] = splitAtLastSeparator(path, platform::kNativePathStyle);

  ElementList list;
  FolderScope scope(context, list);
  scope.holdRecords();
  ElementRecord* slot = context.arena.currentSlot();
  if (context.fileSystem->queryAttributes(path, *slot) != platform::kErrorSuccess) return false;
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
