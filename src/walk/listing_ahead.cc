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

void ListingAhead::digestFilesAhead(DigestAhead* digest, std::uint32_t enumFlags,
                                    const ExcludeSet* excludes, FileChooser choose) {
  digest_ = digest;
  choose_ = std::move(choose);
  enumFlags_ = enumFlags;
  if (excludes != nullptr) excludes_ = *excludes;
}

void ListingAhead::beginFolder(std::u16string_view root, std::u16string_view relative,
                               std::uint32_t pathIndex, std::size_t depth,
                               const platform::FolderIdentity& identity,
                               const ElementEntry* entries, std::size_t count) {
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
    folder->jobs[job].record = &record;
    folder->jobs[job++].isLink = record.isLink();
  }
  chain_.enterFolder(std::move(folder), relative);
}

void ListingAhead::endFolder() {
  chain_.leaveFolder();
}

void ListingAhead::announceFiles(const Chain::Folder& folder, const Job& job,
                                 std::u16string_view prefix, std::u16string_view relative) {
  const RecordedListing& listing = *job.listing;
  // A link may lead back into the walk's own chain, and a folder on another file system may
  // be one the walk does not enter: those are left to the walk. So is a listing that failed,
  // which stops the walk there.
  if (job.isLink || !listing.complete() || listing.identity().volume != folder.volume) return;
  std::u16string& matched = matchedBuffer_;
  std::vector<DigestAhead::ListedFile> files;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const platform::RecordHead& head = listing.head(i);
    const std::u16string_view name = listing.name(i);
    if (!isListedEntry(head, name, enumFlags_)) continue;
    // A path the walk's record cannot hold fails the walk's listing.
    if (prefix.size() + name.size() > kMaxRecordPathUnits) return;
    if (head.isDirectory()) continue;
    // The excludes match the path below the root, as the walk matches them.
    formatChildPath(matched, relative, name);
    if (excludes_.excludes(matched, false)) continue;
    files.push_back({name, head.size(), (head.dwFileAttributes & platform::kAttributeSystem) != 0});
  }
  // In the walk's visiting order: the order of its sort, by name.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return compareNames(a.name, b.name) < 0; });
  if (choose_) {
    // The chooser asks the paths below the root, as the walk's own folders give them.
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
  digest_->beginFolderAhead(folder.depth, folder.root, relative, files);
}

void ListingAhead::work() {
  std::u16string path;
  std::u16string relative;
  for (;;) {
    Chain::Folder* folder = nullptr;
    Job* job = nullptr;
    const auto claimNext = [&job](Chain::Folder& candidate) -> unsigned {
      const std::size_t cursor = candidate.cursor.load();
      const std::size_t end = std::min(candidate.count, cursor + kLookahead);
      std::size_t entries = 0;
      for (std::size_t i = cursor; i < end; ++i) {
        // Listed and not taken yet; only this thread writes the count, before it is done.
        if (candidate.jobs[i].isDone()) entries += candidate.jobs[i].entries;
        if (i > cursor && entries >= kEntriesAhead) return 0;
        if (candidate.jobs[i].claim()) {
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
        formatChildPath(relative, parent, job->record->nameView());
      });
      formatFullPath(path, folder->root, relative);
      path.push_back(nativeSeparator());  // listed as the walk lists it: with one separator
      job->listing = std::make_unique<RecordedListing>();
      job->listing->record(fileSystem_, path, followLinks_);
      job->entries = job->listing->size();
      if (digest_ != nullptr) announceFiles(*folder, *job, path, relative);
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
    job->finish();
    chain_.finished(*folder, 1);
    if (outOfMemory) return;
  }
}

std::unique_ptr<RecordedListing> ListingAhead::take(std::u16string_view name) {
  const Chain::Taken taken =
      chain_.take([name](const Job& job) { return job.record->nameView() == name; });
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
  return std::move(job.listing);
}

}  // namespace Tallyroot
