// Lists folders ahead of the walk on a thread of its own: once a folder is sorted, its next
// subfolders are listed while the walk is still busy with what comes before them, so that
// the files of a folder can be digested as soon as the walk enters it. Only the moment of
// listing changes; the walk replays each listing exactly as the platform gave it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "walk/entry_store.h"
#include "walk/file_system_view.h"
#include "walk/recorded_listing.h"

namespace Tallyroot {

class ListingAhead {
 public:
  explicit ListingAhead(const FileSystemView& fileSystem = platformFileSystem());
  ~ListingAhead();
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  // The walk has sorted a folder below `root`: its subfolders will be entered in this order.
  void beginFolder(std::u16string_view root, const ElementEntry* entries, std::size_t count);
  // The walk leaves the innermost folder: what it did not take is dropped.
  void endFolder();
  // The listing of `folderPath`, a subfolder of the innermost folder, if it was listed ahead
  // (waiting for it when it is being listed); nullptr when the walk must list it itself.
  std::unique_ptr<RecordedListing> take(std::u16string_view folderPath);

 private:
  enum class State { kPending, kRecording, kDone, kDropped };
  struct Subfolder {
    std::u16string path;
    State state = State::kPending;
    std::unique_ptr<RecordedListing> listing;
  };
  struct Folder {
    std::vector<Subfolder> subfolders;
    std::size_t cursor = 0;  // the next subfolder the walk will enter
  };

  void work();
  Subfolder* claimWork();

  const FileSystemView& fileSystem_;
  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable recorded_;
  std::vector<std::unique_ptr<Folder>> folders_;  // the walk's chain, innermost last
  bool stopping_ = false;
  std::thread lister_;
};

}  // namespace Tallyroot
