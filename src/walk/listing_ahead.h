// Lists folders ahead of the walk on a thread of its own: once a folder is sorted, its next
// subfolders are listed while the walk is still busy with what comes before them, so that
// the files of a folder can be digested as soon as the walk enters it. Only the moment of
// listing changes; the walk replays each listing exactly as the platform gave it.
//
// The files of a folder listed ahead are handed to the digest workers too (those the walk
// will read: all of them, or those the action chooses, as a comparison chooses the stored
// ones), so that they can read on across folder boundaries: a folder holding one large file
// keeps one worker busy while the others go on with the folders after it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/glob_pattern.h"
#include "base/read_ahead_chain.h"
#include "checksum/digest_ahead.h"
#include "platform/directory_search.h"
#include "walk/entry_store.h"
#include "walk/file_system_view.h"
#include "walk/recorded_listing.h"

namespace Tallyroot {

class ListingAhead {
 public:
  // Starts the lister's thread; without one (the system gives none) the walk lists every
  // folder itself. Without `followLinks`, a subfolder that became a link since it was listed
  // is not listed through the link (the walk then reports it).
  explicit ListingAhead(const FileSystemView& fileSystem = platformFileSystem(),
                        bool followLinks = true);
  ~ListingAhead();
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  // Marks 1 for each of a folder's files (paths below the root, in visiting order, of path
  // argument `pathIndex`) that the walk will read; called on the lister's thread.
  using FileChooser =
      std::function<void(std::uint32_t pathIndex, const std::vector<std::u16string_view>& relatives,
                         std::vector<std::uint8_t>& toRead)>;
  // The files of the folders listed ahead go to `digest`, filtered as the walk's own listing
  // with `enumFlags` and `excludes` (may be null) filters them; of those, the ones `choose`
  // marks are read ahead. Before the walk starts.
  void digestFilesAhead(DigestAhead* digest, std::uint32_t enumFlags, const ExcludeSet* excludes,
                        FileChooser choose);

  // The walk has sorted the folder `relative` below `root` (`identity` on its volume): its
  // subfolders will be entered in this order. `pathIndex` numbers the path argument being
  // walked; `depth` counts the folders the walk is inside above this one.
  void beginFolder(std::u16string_view root, std::u16string_view relative, std::uint32_t pathIndex,
                   std::size_t depth, const platform::FolderIdentity& identity,
                   const ElementEntry* entries, std::size_t count);
  // The walk leaves the innermost folder: what it did not take is dropped.
  void endFolder();
  // The listing of the subfolder `name` of the innermost folder, if it was listed ahead
  // (waiting for it when it is being listed); nullptr when the walk must list it itself.
  std::unique_ptr<RecordedListing> take(std::u16string_view name);
  // Waits until the lister has listed all it may until the walk moves on. For tests.
  void waitUntilSettled() {
    if (lister_.joinable()) chain_.waitUntilSettled(1);
  }
  // Lists nothing more ahead and ends the lister's thread, so that it holds no descriptor
  // (they ran short); the walk lists what was not listed yet. True when a thread was ended.
  bool stop();

 private:
  // One subfolder to list.
  struct Job : AheadJob {
    // The walk's record of the subfolder, whose name names it in its folder: it lives as long
    // as the folder's jobs, and no copy of a path is held per level of a deep tree.
    const ElementRecord* record = nullptr;
    std::unique_ptr<RecordedListing> listing;
    std::size_t entries = 0;  // the listing's entries; the lister's thread only
    bool isLink = false;
  };
  struct FolderPlace {
    std::u16string root;
    std::uint64_t volume = 0;
    std::size_t depth = 0;
    std::uint32_t pathIndex = 0;
  };
  using Chain = ReadAheadChain<Job, FolderPlace>;

  void work();
  // Hands the files of a subfolder just listed to the digest workers, when the walk will
  // surely list the same files and enter the folder.
  // `prefix` is the subfolder's full path and one separator.
  // `relative`: the subfolder's path below the root.
  void announceFiles(const Chain::Folder& folder, const Job& job, std::u16string_view prefix,
                     std::u16string_view relative);

  const FileSystemView& fileSystem_;
  const bool followLinks_;
  DigestAhead* digest_ = nullptr;
  std::uint32_t enumFlags_ = 0;
  // A copy of its own: a set matches through a buffer of its own, and the walk uses the
  // original on its thread.
  ExcludeSet excludes_;
  std::u16string matchedBuffer_;  // announceFiles' paths to match; the lister's thread only
  FileChooser choose_;
  std::vector<std::u16string_view> chosenPaths_;  // the lister's thread only
  std::vector<std::uint8_t> chosen_;              // the lister's thread only
  std::u16string relativesBuffer_;                // the chooser's paths; the lister's thread only
  Chain chain_;
  std::thread lister_;
};

}  // namespace Tallyroot
