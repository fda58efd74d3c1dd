#include "walk/listing_ahead.h"

#include <algorithm>

#include "base/element_paths.h"

namespace Tallyroot {
namespace {

// Subfolders listed ahead of the walk's place in a folder: one to be ready when the walk
// enters it, one more to cover a short one.
constexpr std::size_t kLookahead = 2;

}  // namespace

ListingAhead::ListingAhead(const FileSystemView& fileSystem)
    : fileSystem_(fileSystem), lister_([this] { work(); }) {}

ListingAhead::~ListingAhead() {
  chain_.stop();
  lister_.join();
}

void ListingAhead::beginFolder(std::u16string_view root, const ElementEntry* entries,
                               std::size_t count) {
  std::size_t subfolders = 0;
  for (std::size_t i = 0; i < count; ++i) subfolders += entries[i].record->isDirectory() ? 1 : 0;
  auto folder = Chain::newFolder(subfolders);
  for (std::size_t i = 0, job = 0; i < count; ++i) {
    if (entries[i].record->isDirectory())
      formatFullPath(folder->jobs[job++].path, root, entries[i].record->pathView());
  }
  chain_.enterFolder(std::move(folder));
}

void ListingAhead::endFolder() {
  chain_.leaveFolder();
}

void ListingAhead::work() {
  std::u16string path;
  for (;;) {
    Chain::Folder* folder = nullptr;
    Job* job = nullptr;
    const auto claimNext = [&job](Chain::Folder& candidate) -> unsigned {
      const std::size_t cursor = candidate.cursor.load();
      const std::size_t end = std::min(candidate.count, cursor + kLookahead);
      for (std::size_t i = cursor; i < end; ++i) {
        if (candidate.jobs[i].claim()) {
          job = &candidate.jobs[i];
          return 1;
        }
      }
      return 0;
    };
    if (!chain_.waitForWork(claimNext, folder)) return;
    path = job->path;
    path.push_back(nativeSeparator());  // listed as the walk lists it: with one separator
    job->listing = std::make_unique<RecordedListing>();
    job->listing->record(fileSystem_, path);
    job->finish();
    chain_.finished(*folder, 1);
  }
}

std::unique_ptr<RecordedListing> ListingAhead::take(std::u16string_view folderPath) {
  const Chain::Taken taken =
      chain_.take([folderPath](const Job& job) { return job.path == folderPath; });
  if (!taken) return nullptr;
  Job& job = taken.job();
  // Not started: the walk lists it itself, now.
  if (job.drop()) return nullptr;
  chain_.waitUntilDone(job, [] { return false; });
  return std::move(job.listing);
}

}  // namespace Tallyroot
