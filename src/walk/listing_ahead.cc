#include "walk/listing_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

#include "base/case_folding.h"
#include "base/element_paths.h"
#include "walk/directory_parser.h"

namespace Tallyroot {
namespace {

// Subfolders listed ahead of the walk's place in a folder: enough that the digest workers,
// which read on into them, find work while the walk is busy with large files, and that the
// reads of a cold tree are hinted well ahead...
constexpr std::size_t kLookahead = 32;
// ...and no more than this many entries held ahead in listings of one folder's subfolders,
// so that wide folders do not pile up in memory; the next subfolder is listed whatever its size.
constexpr std::size_t kEntriesAhead = 1u << 16;
// Folders below the subfolders of the walk's folders are listed ahead while the listings held
// ahead take less than this, about 9,000 entries: enough to reach the large files of the next
// few hundred folders. Holding more only runs further from the walk: with 8 MiB, a compare of
// a tree of small folders took a quarter longer.
constexpr std::size_t kHeldBytesForDeeper = 1u << 20;
// What one entry of a listing takes, about: its head, its identity, its name's end and a name
// of 20 units.
constexpr std::size_t kBytesPerEntry = 112;

}  // namespace

ListingAhead::ListingAhead(const FileSystemView& fileSystem, bool followLinks)
    : fileSystem_(fileSystem), followLinks_(followLinks) {
  try {
    lister_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes): the walk lists every folder itself, which
    // gives the same results.
  }
}

ListingAhead::~ListingAhead() {
  stop();
}

bool ListingAhead::stop() {
  chain_.stop();
  if (!lister_.joinable()) return false;
  lister_.join();
  return true;
}

void ListingAhead::listAs(std::uint32_t enumFlags, const ExcludeSet* excludes) {
  enumFlags_ = enumFlags;
  if (excludes != nullptr) excludes_ = *excludes;
}

void ListingAhead::digestFilesAhead(DigestAhead* digest, FileChooser choose) {
  digest_ = digest;
  choose_ = std::move(choose);
}

bool ListingAhead::sameSubfolders(const Chain::Folder& folder, std::u16string_view root,
                                  const ElementEntry* entries, std::size_t count) {
  if (folder.root != root) return false;
  std::size_t job = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ElementRecord& record = *entries[i].record;
    if (!record.isDirectory()) continue;
    if (job == folder.count || folder.jobs[job].name != record.nameView() ||
        folder.jobs[job].isLink != record.isLink()) {
      return false;
    }
    ++job;
  }
  return job == folder.count;
}

void ListingAhead::beginFolder(std::u16string_view root, std::u16string_view relative,
                               std::uint32_t pathIndex, std::size_t depth,
                               const platform::FolderIdentity& identity,
                               const ElementEntry* entries, std::size_t count) {
  // Its subfolders may have been announced, and some listed, while it was listed ahead: the
  // walk goes on with those when they are the subfolders it found.
  if (std::unique_ptr<Chain::Folder> ahead = chain_.adopt(relative)) {
    if (ahead->volume == identity.volume && sameSubfolders(*ahead, root, entries, count)) {
      ahead->depth.store(depth);
      chain_.enterFolder(std::move(ahead), relative);
      return;
    }
    chain_.discard(*ahead);
  }
  std::size_t subfolders = 0;
  for (std::size_t i = 0; i < count; ++i) subfolders += entries[i].record->isDirectory() ? 1 : 0;
  auto folder = Chain::newFolder(subfolders);
  folder->root.assign(root);
  folder->volume = identity.volume;
  folder->depth = depth;
  folder->pathIndex = pathIndex;
  for (std::size_t i = 0, job = 0; i < count; ++i) {
    const ElementRecord& record = *entries[i].record;
    if (!record.isDirectory()) continue;
    folder->jobs[job].name = record.nameView();
    folder->jobs[job++].isLink = record.isLink();
  }
  chain_.enterFolder(std::move(folder), relative);
}

void ListingAhead::endFolder() {
  chain_.leaveFolder();
}

bool ListingAhead::sortWalkedEntries(const Chain::Folder& folder, const Job& job,
                                     std::size_t prefixUnits, std::u16string_view relative) {
  const RecordedListing& listing = *job.listing;
  // A link may lead back into the walk's own chain, and a folder on another file system may
  // be one the walk does not enter: those are left to the walk. So is a listing that failed,
  // which stops the walk there.
  if (job.isLink || !listing.complete() || listing.identity().volume != folder.volume) {
    return false;
  }
  walkedFiles_.clear();
  walkedFolders_.clear();
  std::u16string& matched = matchedBuffer_;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const platform::RecordHead& head = listing.head(i);
    const std::u16string_view name = listing.name(i);
    if (!isListedEntry(head, name, enumFlags_)) continue;
    // A path the walk's record cannot hold fails the walk's listing.
    if (prefixUnits + name.size() > kMaxRecordPathUnits) return false;
    // The excludes match the path below the root, as the walk matches them.
    formatChildPath(matched, relative, name);
    if (excludes_.excludes(matched, head.isDirectory())) continue;
    (head.isDirectory() ? walkedFolders_ : walkedFiles_).push_back(i);
  }
  // In the walk's visiting order: the order of its sort, by name.
  const auto byName = [&listing](std::size_t a, std::size_t b) {
    return compareNames(listing.name(a), listing.name(b)) < 0;
  };
  std::sort(walkedFiles_.begin(), walkedFiles_.end(), byName);
  std::sort(walkedFolders_.begin(), walkedFolders_.end(), byName);
  return true;
}

void ListingAhead::announceFiles(const Chain::Folder& folder, const RecordedListing& listing,
                                 std::u16string_view relative) {
  std::vector<DigestAhead::ListedFile> files;
  files.reserve(walkedFiles_.size());
  for (std::size_t i : walkedFiles_) {
    const platform::RecordHead& head = listing.head(i);
    files.push_back(
        {listing.name(i), head.size(), (head.dwFileAttributes & platform::kAttributeSystem) != 0});
  }
  if (choose_) {
    // The chooser asks the paths below the root, as the walk's own folders give them.
    std::u16string& matched = matchedBuffer_;
    std::u16string& paths = relativesBuffer_;
    paths.clear();
    std::vector<std::size_t> ends;
    for (const DigestAhead::ListedFile& file : files) {
      formatChildPath(matched, relative, file.name);
      paths.append(matched);
      ends.push_back(paths.size());
    }
    chosenPaths_.clear();
    for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
      chosenPaths_.push_back(std::u16string_view(paths).substr(start, ends[i] - start));
    choose_(folder.pathIndex, chosenPaths_, chosen_);
    bool any = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
      files[i].readAhead = chosen_[i] != 0;
      any = any || files[i].readAhead;
    }
    if (!any) return;  // nothing to read ahead there: the walk announces the folder itself
  }
  digest_->beginFolderAhead(folder.depth.load(), folder.root, relative, files);
}

void ListingAhead::listBelow(const Chain::Folder& folder, const RecordedListing& listing,
                             std::u16string_view relative) {
  if (walkedFolders_.empty() || heldBytes_.load() >= kHeldBytesForDeeper) return;
  auto below = Chain::newFolder(walkedFolders_.size());
  below->root = folder.root;
  below->volume = folder.volume;
  below->depth.store(folder.depth.load());
  below->pathIndex = folder.pathIndex;
  below->path.assign(relative);
  for (std::size_t i : walkedFolders_) below->names.append(listing.name(i));
  for (std::size_t k = 0, start = 0; k < walkedFolders_.size(); ++k) {
    const std::u16string_view name = listing.name(walkedFolders_[k]);
    below->jobs[k].name = std::u16string_view(below->names).substr(start, name.size());
    below->jobs[k].isLink = listing.head(walkedFolders_[k]).isLink();
    start += name.size();
  }
  chain_.announceAhead(std::move(below), folder.depth.load());
}

void ListingAhead::work() {
  std::u16string path;
  std::u16string relative;
  for (;;) {
    Chain::Folder* folder = nullptr;
    Job* job = nullptr;
    const auto claimNext = [this, &job](Chain::Folder& candidate) -> unsigned {
      // Below the walk's folders, in order and only while the listings held ahead leave room.
      if (!candidate.entered) {
        if (heldBytes_.load() >= kHeldBytesForDeeper) return 0;
        while (candidate.nextUnclaimed < candidate.count) {
          job = &candidate.jobs[candidate.nextUnclaimed++];
          if (job->claim()) return 1;
        }
        return 0;
      }
      const std::size_t cursor = candidate.cursor.load();
      const std::size_t end = std::min(candidate.count, cursor + kLookahead);
      std::size_t entries = 0;
      for (std::size_t i = cursor; i < end; ++i) {
        // Listed and not taken yet; only this thread writes the count, before it is done.
        if (candidate.jobs[i].isDone()) entries += candidate.jobs[i].entries;
        if (i > cursor && entries >= kEntriesAhead) return 0;
        if (candidate.jobs[i].claim()) {
          candidate.nextUnclaimed = std::max(candidate.nextUnclaimed, i + 1);
          job = &candidate.jobs[i];
          return 1;
        }
      }
      return 0;
    };
    if (!chain_.waitForWork(claimNext, folder)) return;
    bool outOfMemory = false;
    try {
      chain_.withPath(*folder, [&](std::u16string_view parent) {
        formatChildPath(relative, parent, job->name);
      });
      formatFullPath(path, folder->root, relative);
      path.push_back(nativeSeparator());  // listed as the walk lists it: with one separator
      job->listing = std::make_unique<RecordedListing>();
      job->listing->record(fileSystem_, path, followLinks_);
      job->entries = job->listing->size();
      if (sortWalkedEntries(*folder, *job, path.size(), relative)) {
        if (digest_ != nullptr) announceFiles(*folder, *job->listing, relative);
        listBelow(*folder, *job->listing, relative);
      }
    } catch (const std::bad_alloc&) {
      // The walk lists the folder itself, and lists all further folders itself too: memory
      // is short, and what is held ahead only makes it shorter.
      job->listing.reset();
      job->entries = 0;
      outOfMemory = true;
    }
    // A listing that ran short of descriptors says nothing about the folder: the walk lists
    // it again itself, once the read-ahead let go of what it holds.
    if (job->listing && job->listing->shortOfResources()) job->listing.reset();
    if (job->listing) {
      // The folder announced below it and its files announced to the workers each hold its path.
      job->heldBytes = job->entries * kBytesPerEntry + 2 * relative.size() * sizeof(char16_t);
      job->held = &heldBytes_;
      heldBytes_.fetch_add(job->heldBytes);
    }
    job->finish();
    chain_.finished(*folder, 1);
    if (outOfMemory) return;
  }
}

std::unique_ptr<RecordedListing> ListingAhead::take(std::u16string_view name) {
  const Chain::Taken taken = chain_.take([name](const Job& job) { return job.name == name; });
  if (!taken) return nullptr;
  Job& job = taken.job();
  // Not started: the walk lists it itself, now.
  const bool dropped = job.drop();
  if (!dropped) chain_.waitUntilDone(job, [] { return false; });
  // The window moved on by one subfolder. The lister is woken at once when the listing taken
  // was larger than its share of the entries held ahead (that bound may be what stops the
  // lister), else once a quarter of the window is free, so that it lists several folders a
  // wake: a wake for every small folder costs more than listing it.
  if ((!dropped && job.entries >= kEntriesAhead / kLookahead) ||
      (taken.index + 1) % (kLookahead / 4) == 0) {
    chain_.wakeIdleWorkers();
  }
  if (dropped || !job.listing) return nullptr;
  job.stopCounting();
  return std::move(job.listing);
}

}  // namespace Tallyroot
