#include "walk/tree_walk.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "actions/action.h"
#include "base/element_paths.h"
#include "base/glob_pattern.h"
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

// What a listed subfolder was on its volume when its parent was listed, so that the walk can
// tell it from whatever replaced it before the walk went in.
struct ListedSubfolder {
  const ElementRecord* record = nullptr;
  platform::FolderIdentity identity;
};

// One folder the walk is inside: its sorted entries, how far their visit got, and what the
// walk holds for it until it leaves: its place on the chain of folders it is inside, the
// announcement of its listing to the action and to the read-ahead, and its records.
struct OpenFolder {
  // Made once the listing is complete, in one allocation: a folder of a million files holds a
  // million entries.
  std::vector<ElementEntry> entries;
  // Its subfolders as listed, by the address of their records.
  std::vector<ListedSubfolder> subfolders;
  std::size_t next = 0;           // the entry visited next
  std::size_t relativeUnits = 0;  // the length of its path below the root
  bool entered = false;
  bool holdsRecords = false;
  bool announced = false;
  // The action marked which files to read ahead for the entries before this one; for a wide
  // folder it may know only a first stretch, and is asked again as the walk comes near.
  std::size_t marksKnownTo = 0;
  std::size_t filesBeforeMarks = 0;  // the files among those entries
  std::size_t askMarksAt = 0;        // not asked again before the walk is at this entry
  EntryArena::Mark recordsFrom;
};

// How close the walk comes to the entries whose marks are not known yet before it asks.
constexpr std::size_t kMarksAhead = 512;

// Lets go of everything the walk holds for `folder`, in one place, whichever way it leaves.
// The read-ahead lets go of the records before they are released: the digest workers are
// waited for when their folder ends.
void leaveFolder(WalkContext& context, OpenFolder& folder) {
  if (folder.announced) {
    context.action->listingDone();
    if (context.readAhead) context.readAhead->leaveFolder();
  }
  if (folder.entered) context.folderChain.pop_back();
  if (folder.holdsRecords) {
    // A folder's records, and every record listed below it, go with it: the arena drops
    // back to where the folder's listing began.
    std::vector<ElementEntry>().swap(folder.entries);
    std::vector<ListedSubfolder>().swap(folder.subfolders);
    context.arena.releaseTo(folder.recordsFrom);
  }
}

// After a file's visit: the walk stops when the action asks it to, or when the file failed
// and failures are not to be ignored.
bool mustStopAfterFile(const WalkContext& context, bool visited) {
  return context.action->runMustStop() || (!visited && !context.ignoreErrors);
}

// Starts listing the folder, replaying its listing when it was read ahead: 0, or the error.
// `name`: the subfolder's name in the innermost folder, empty for the folder argument. With
// -nofollow a subfolder is opened without following a link it may have become since its
// parent was listed; the folder argument itself is walked whatever it is.
std::int32_t openListing(WalkContext& context, std::u16string_view folderPath,
                         std::u16string_view name, ODirectoryParserW& reader) {
  std::unique_ptr<RecordedListing> recorded;
  if (context.readAhead) recorded = context.readAhead->takeListing(name);
  const bool followLink = name.empty() || !(context.enumFlags & kEnumNoFollow);
  return reader.open(*context.fileSystem, folderPath, context.enumFlags, std::move(recorded),
                     followLink);
}

enum class Admission {
  kEnter,    // the walk goes in
  kPass,     // its entry was visited; the walk does not go in
  kChanged,  // not the folder that was listed: the folder's error
};

// The one check of a folder the walk has opened (`opened`: what the opened folder is) before
// it goes in; `listed`: what the parent's listing found under its name.
Admission admit(const WalkContext& context, const platform::FolderIdentity& opened,
                const platform::FolderIdentity& listed) {
  // With -nofollow, a folder replaced since the listing (by a link to another folder, or
  // through a link above it) is not walked in its stead.
  if ((context.enumFlags & kEnumNoFollow) && listed.volume != platform::kUnknownVolume &&
      opened.volume != platform::kUnknownVolume && opened != listed) {
    return Admission::kChanged;
  }
  if (std::find(context.folderChain.begin(), context.folderChain.end(), opened) !=
      context.folderChain.end()) {
    // A link back to a folder this walk is inside: entering it would walk the same folders
    // again and again under ever longer paths.
    return Admission::kPass;
  }
  const std::uint64_t topVolume =
      context.folderChain.empty() ? opened.volume : context.folderChain.front().volume;
  // With -onefilesystem, a folder on another file system is not entered.
  if ((context.enumFlags & kEnumOneFileSystem) && opened.volume != topVolume &&
      opened.volume != platform::kUnknownVolume && topVolume != platform::kUnknownVolume) {
    return Admission::kPass;
  }
  return Admission::kEnter;
}

// Reads the whole listing into the folder's records, leaving out what the excludes match, and
// makes the folder's entries. False, after reporting the folder, when the listing fails or
// memory runs out; false as well when the run is interrupted while a huge folder is listed and
// matched, which takes seconds (a folder of usual size is one step of the walk, like a file).
// `relative`: the folder's path below the root, which the excludes are matched against with
// each name.
bool readListing(WalkContext& context, ODirectoryParserW& reader, std::u16string_view relative,
                 std::u16string_view folderPath, OpenFolder& folder) {
  constexpr std::size_t kEntriesBetweenLooks = 4096;
  std::u16string matched;
  std::size_t listed = 0;
  for (std::size_t entries = 1;; ++entries) {
    if (entries % kEntriesBetweenLooks == 0 && platform::interruptionRequested()) return false;
    ElementRecord* slot = context.arena.currentSlot();
    const std::int32_t result = reader.next(slot);
    if (result == 1) break;
    if (result < 0) {
      context.action->folderError(folderPath, static_cast<std::uint32_t>(result));
      return false;
    }
    if (context.excludes != nullptr) {
      formatChildPath(matched, relative, slot->nameView());
      if (context.excludes->excludes(matched, slot->isDirectory()))
        continue;  // not listed, not entered; the slot takes the next entry
    }
    if (slot->isDirectory()) folder.subfolders.push_back({slot, reader.lastIdentity()});
    ++listed;
    if (context.arena.advanceArena() == nullptr) {
      context.action->folderError(folderPath, kOutOfMemory);
      return false;
    }
  }
  // The listing's records lie one after the other from where it began.
  folder.entries.reserve(listed);
  context.arena.appendEntriesSince(folder.recordsFrom, folder.entries);
  std::sort(folder.subfolders.begin(), folder.subfolders.end(),
            [](const ListedSubfolder& a, const ListedSubfolder& b) {
              return std::less<const ElementRecord*>()(a.record, b.record);
            });
  return true;
}

// What the subfolder of `record` was when its folder was listed.
platform::FolderIdentity listedIdentity(const OpenFolder& folder, const ElementRecord& record) {
  const auto found =
      std::lower_bound(folder.subfolders.begin(), folder.subfolders.end(), &record,
                       [](const ListedSubfolder& subfolder, const ElementRecord* wanted) {
                         return std::less<const ElementRecord*>()(subfolder.record, wanted);
                       });
  if (found == folder.subfolders.end() || found->record != &record)
    return {platform::kUnknownVolume, 0};
  return found->identity;
}

// Walks the folders of one path argument depth first without recursion: the folders it is
// inside are held on a stack of their own, so that any depth the path limit allows needs no
// more than a small record per level.
class FolderWalk {
 public:
  FolderWalk(WalkContext& context, std::u16string_view root) : context_(context), root_(root) {}
  ~FolderWalk() {
    // The innermost folder first, as the walk leaves them.
    while (!open_.empty()) leaveInnermost();
  }
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // Walks the folder argument. False when the walk stopped before the end.
  bool run() {
    if (enter(u"", {platform::kUnknownVolume, 0}) == Entering::kFailed) return false;
    while (!open_.empty()) {
      OpenFolder& folder = open_.back();
      if (folder.next == folder.entries.size()) {
        leaveInnermost();
        continue;
      }
      // An interruption stops the walk between two elements, like any other stop.
      if (platform::interruptionRequested()) return false;
      if (folder.marksKnownTo < folder.entries.size() && folder.next >= folder.askMarksAt &&
          folder.next + kMarksAhead >= folder.marksKnownTo) {
        markMoreFilesToRead(folder);
      }
      if (!visit(*folder.entries[folder.next++].record)) return false;
    }
    return true;
  }

 private:
  enum class Entering { kEntered, kPassed, kFailed };

  // Visits one entry of the innermost folder; a subfolder that is entered becomes the
  // innermost folder. False when the walk must stop.
  bool visit(const ElementRecord& record) {
    Action& action = *context_.action;
    formatChildPath(elementPath_, relative_, record.nameView());
    if (!record.isDirectory()) {
      ++context_.filesVisited;
      const bool visited = action.visitFile(root_, elementPath_, *context_.digest, checksum_,
                                            record, pathIndexOf(context_));
      return !mustStopAfterFile(context_, visited);
    }
    action.visitFolder(root_, elementPath_, record, pathIndexOf(context_));
    if (action.runMustStop()) return false;
    if (isUnfollowedLink(record, context_.enumFlags)) return true;
    return enter(record.nameView(), listedIdentity(open_.back(), record)) != Entering::kFailed;
  }

  // Opens the subfolder `name` of the innermost folder (the folder argument itself when
  // empty), makes sure it may be entered (`listedAs`: what its parent's listing found), reads
  // its listing, sorts and announces it: the folder is then the innermost one.
  Entering enter(std::u16string_view name, const platform::FolderIdentity& listedAs) {
    const std::size_t parentUnits = relative_.size();
    if (!name.empty()) relative_ = elementPath_;
    formatFullPath(folderPath_, root_, relative_);
    ODirectoryParserW reader;
    std::int32_t opened = openListing(context_, folderPath_, name, reader);
    // Out of descriptors or memory: the read-ahead lets go of what it holds, and the walk tries
    // once more on its own before it gives up on the run.
    if (opened < 0 && platform::isShortOfResources(static_cast<std::uint32_t>(opened) & 0xFFFF) &&
        shedReadAhead(context_)) {
      opened = openListing(context_, folderPath_, name, reader);
    }
    OpenFolder& folder = open_.emplace_back();
    folder.relativeUnits = relative_.size();
    if (opened == 0) {
      switch (admit(context_, reader.identity(), listedAs)) {
        case Admission::kPass:
          open_.pop_back();
          relative_.resize(parentUnits);
          return Entering::kPassed;
        case Admission::kChanged:
          opened = static_cast<std::int32_t>(
              platform::hresultFromWin32(platform::kErrorCantResolveFilename));
          break;
        case Admission::kEnter:
          context_.folderChain.push_back(reader.identity());
          folder.entered = true;
          break;
      }
    }
    context_.action->enterFolder(folderPath_);
    if (opened != 0) {
      context_.action->folderError(folderPath_, static_cast<std::uint32_t>(opened));
      return Entering::kFailed;
    }

    folder.recordsFrom = context_.arena.mark();
    folder.holdsRecords = true;
    if (!readListing(context_, reader, relative_, folderPath_, folder)) return Entering::kFailed;
    // The listing is complete: the search and its buffers go now, not after the subtree.
    reader.close();
    ++context_.foldersListed;
    sortElements(folder.entries.data(), folder.entries.size());
    announce(folder);
    context_.action->folderListed();
    return Entering::kEntered;
  }

  // The sorted listing of the folder at `folderPath_` is handed to the read-ahead and to the
  // action.
  void announce(OpenFolder& folder) {
    const ElementEntry* entries = folder.entries.data();
    const std::size_t count = folder.entries.size();
    folder.marksKnownTo = count;
    if (ReadAhead* ahead = context_.readAhead) {
      std::vector<std::uint8_t> toRead;
      if (ahead->readsFiles()) {
        folder.marksKnownTo = context_.action->markFilesToRead(pathIndexOf(context_), relative_,
                                                               entries, count, 0, toRead);
        folder.filesBeforeMarks = countFiles(entries, folder.marksKnownTo);
      }
      ahead->enterFolder(root_, relative_, pathIndexOf(context_), context_.folderChain.back(),
                         entries, count, toRead);
    }
    context_.action->listingSorted(entries, count);
    folder.announced = true;
  }

  // The walk comes near the innermost folder's entries whose marks are not known yet: the
  // action is asked again from there, and what it now knows may be read ahead.
  void markMoreFilesToRead(OpenFolder& folder) {
    const ElementEntry* entries = folder.entries.data();
    const std::size_t from = folder.marksKnownTo;
    const std::size_t known = context_.action->markFilesToRead(
        pathIndexOf(context_), relative_, entries, folder.entries.size(), from, marks_);
    context_.readAhead->readAheadToo(folder.filesBeforeMarks, entries + from, known - from,
                                     marks_.data());
    folder.filesBeforeMarks += countFiles(entries + from, known - from);
    folder.marksKnownTo = known;
    // Asked when nothing more could be known yet: again once the walk has moved on a little.
    folder.askMarksAt = folder.next + kMarksAhead / 4;
  }

  void leaveInnermost() {
    leaveFolder(context_, open_.back());
    open_.pop_back();
    // Back in the folder above: its path is what the path of the folder left began with.
    relative_.resize(open_.empty() ? 0 : open_.back().relativeUnits);
  }

  WalkContext& context_;
  const std::u16string_view root_;
  std::vector<OpenFolder> open_;  // the folders the walk is inside, innermost last
  // The innermost folder's path below the root: the one copy of the folders' paths, each
  // folder on the chain being a beginning of it.
  std::u16string relative_;
  std::u16string elementPath_;  // the path below the root of the element being visited
  std::uint32_t checksum_[kChecksumWords] = {};  // the checksum of the file being visited
  std::vector<std::uint8_t> marks_;              // the marks of markMoreFilesToRead
  std::u16string folderPath_;                    // the full path of the folder being opened
};

}  // namespace

bool walkFilePath(WalkContext& context, std::u16string_view path) {
  if (platform::interruptionRequested()) return false;
  const auto [root, name] = splitAtLastSeparator(path, platform::kNativePathStyle);

  OpenFolder holder;
  holder.recordsFrom = context.arena.mark();
  holder.holdsRecords = true;
  struct Release {
    WalkContext& context;
    OpenFolder& holder;
    ~Release() { leaveFolder(context, holder); }
  } release{context, holder};

  ElementRecord* slot = context.arena.currentSlot();
  // Asked of the file itself, not listed: a reparse point without a tag, which counts as a link.
  platform::RecordHead head;
  if (context.fileSystem->queryAttributes(path, head) != platform::kErrorSuccess) return false;
  head.dwReserved0 = 0;
  slot->takeFrom(head);
  std::char_traits<char16_t>::copy(slot->name(), name.data(), name.size());
  slot->name()[name.size()] = 0;

  std::uint32_t checksum[kChecksumWords] = {};
  ++context.filesVisited;
  const bool visited =
      context.action->visitFile(root, name, *context.digest, checksum, *slot, pathIndexOf(context));
  if (mustStopAfterFile(context, visited)) return false;
  appendPathRecord(context, 0, root);
  return true;
}

bool walkFolderPath(WalkContext& context, std::u16string_view path) {
  if (platform::interruptionRequested()) return false;
  context.folderChain.clear();
  bool completed;
  {
    FolderWalk walk(context, path);
    completed = walk.run();
  }
  context.folderChain.clear();
  // Only a walk that met every element can tell what is missing: after an early stop the
  // stored lines it did not reach were not checked, and the run already ends as failed.
  if (completed) context.action->endPath(path, pathIndexOf(context));
  appendPathRecord(context, 1, path);
  return completed && !context.action->runMustStop();
}

}  // namespace Tallyroot
