// Lists folders ahead of the walk on a thread of its own: once a folder is sorted, its next
// subfolders are listed while the walk is still busy with what comes before them, so that
// the files of a folder can be digested as soon as the walk enters it. Only the moment of
// listing changes; the walk replays each listing exactly as the platform gave it.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "base/read_ahead_chain.h"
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
  // One subfolder to list.
  struct Job : AheadJob {
    std::u16string path;
    std::unique_ptr<RecordedListing> listing;
  };
  struct NoExtra {};
  using Chain = ReadAheadChain<Job, NoExtra>;

  void work();

  const FileSystemView& fileSystem_;
  Chain chain_;
  std::thread lister_;
};

}  // namespace Tallyroot
