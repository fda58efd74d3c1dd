#include "walk/listing_ahead.h"

#include <algorithm>

#include "base/element_paths.h"

namespace Tallyroot {
namespace {

// Subfolders listed ahead of the walk's position in the innermost folder: one to be ready
// when the walk enters it, one more to cover a short one.
constexpr std::size_t kLookahead = 2;

}  // namespace

ListingAhead::ListingAhead(const FileSystemView& fileSystem)
    : fileSystem_(fileSystem), lister_([this] { work(); }) {}

ListingAhead::~ListingAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  lister_.join();
}

void ListingAhead::beginFolder(std::u16string_view root, const ElementEntry* entries,
                               std::size_t count) {
  auto folder = std::make_unique<Folder>();
  for (std::size_t i = 0; i < count; ++i) {
    if (!entries[i].record->isDirectory()) continue;
    Subfolder& subfolder = folder->subfolders.emplace_back();
    formatFullPath(subfolder.path, root, entries[i].record->pathView());
  }
  const bool any = !folder->subfolders.empty();
  {
    std::lock_guard lock(mutex_);
    folders_.push_back(std::move(folder));
  }
  if (any) workAvailable_.notify_one();
}

void ListingAhead::endFolder() {
  std::unique_lock lock(mutex_);
  if (folders_.empty()) return;
  Folder& folder = *folders_.back();
  for (Subfolder& subfolder : folder.subfolders) {
    if (subfolder.state == State::kPending) subfolder.state = State::kDropped;
  }
  // The lister may be recording one of them: it writes into the entry, so wait for it.
  recorded_.wait(lock, [&folder] {
    for (const Subfolder& subfolder : folder.subfolders) {
      if (subfolder.state == State::kRecording) return false;
    }
    return true;
  });
  folders_.pop_back();
}

ListingAhead::Subfolder* ListingAhead::claimWork() {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    Folder& folder = **it;
    const std::size_t end = std::min(folder.subfolders.size(), folder.cursor + kLookahead);
    for (std::size_t i = folder.cursor; i < end; ++i) {
      if (folder.subfolders[i].state == State::kPending) return &folder.subfolders[i];
    }
    // The innermost folder's next subfolders come first; an outer folder's only after them.
    if (folder.cursor < folder.subfolders.size()) return nullptr;
  }
  return nullptr;
}

void ListingAhead::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Subfolder* subfolder = nullptr;
    workAvailable_.wait(lock, [&] { return stopping_ || (subfolder = claimWork()) != nullptr; });
    if (stopping_) return;
    subfolder->state = State::kRecording;
    std::u16string path = subfolder->path;
    path.push_back(nativeSeparator());  // listed as the walk lists it: with one separator
    lock.unlock();
    auto listing = std::make_unique<RecordedListing>();
    listing->record(fileSystem_, path);
    lock.lock();
    subfolder->listing = std::move(listing);
    subfolder->state = State::kDone;
    recorded_.notify_all();
  }
}

std::unique_ptr<RecordedListing> ListingAhead::take(std::u16string_view folderPath) {
  std::unique_lock lock(mutex_);
  if (folders_.empty()) return nullptr;
  Folder& folder = *folders_.back();
  std::size_t index = folder.cursor;
  while (index < folder.subfolders.size() && folder.subfolders[index].path != folderPath) ++index;
  if (index == folder.subfolders.size()) return nullptr;
  folder.cursor = index + 1;
  Subfolder& subfolder = folder.subfolders[index];
  std::unique_ptr<RecordedListing> listing;
  if (subfolder.state == State::kPending) {
    subfolder.state = State::kDropped;  // not started: the walk lists it itself, now
  } else {
    recorded_.wait(lock, [&subfolder] { return subfolder.state == State::kDone; });
    listing = std::move(subfolder.listing);
    subfolder.state = State::kDropped;
  }
  lock.unlock();
  workAvailable_.notify_one();  // the window moved
  return listing;
}

}  // namespace Tallyroot
