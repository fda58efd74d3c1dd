// Lists folders ahead of the walk on a thread of its own: once a folder is sorted, its next
// subfolders are listed while the walk is still busy with what comes before them, so that
// the files of a folder can be digested as soon as the walk enters it. Only the moment of
// listing changes; the walk replays each listing exactly as the platform gave it.
//
// The files of a folder listed ahead are handed to the digest workers too (those the walk
// will read: all of them, or those the action chooses, as a comparison chooses the stored
// ones), so that they can read on across folder boundaries: a folder holding one large file
// keeps one worker busy while the others go on with the folders after it.
//
// Folders are listed ahead at any depth, not only the subfolders of the folders the walk is
// in: a folder listed ahead announces its own subfolders to be listed in turn, so that large
// files deep in a tree reach the workers while the walk is still busy above them. The walk
// takes those listings over when it enters the folder, so no folder is listed twice. What is
// held ahead below the walk's folders is bounded by the bytes of its listings.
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
  // The walk's own listing filters entries with `enumFlags` and `excludes` (may be null): the
  // folders below the walk's are listed ahead, and their files announced, filtered the same
  // way. Without it, only the subfolders of the walk's folders are listed ahead. Before the
  // walk starts.
  void listAs(std::uint32_t enumFlags, const ExcludeSet* excludes);
  // The files of the folders listed ahead go to `digest`, filtered as listAs() says; of those,
  // the ones `choose` marks are read ahead. Before the walk starts.
  void digestFilesAhead(DigestAhead* digest, FileChooser choose);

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
    ~Job() { stopCounting(); }
    // Its listing is no longer held ahead: it was taken, or it goes.
    void stopCounting() {
      if (held != nullptr) held->fetch_sub(heldBytes);
      held = nullptr;
    }

    // The subfolder's name: in the walk's record of it, which lives as long as the folder's
    // jobs (no copy of a path is held per level of a deep tree), or in the folder's names for
    // a folder listed ahead.
    std::u16string_view name;
    std::unique_ptr<RecordedListing> listing;
    std::size_t entries = 0;  // the listing's entries; the lister's thread only
    bool isLink = false;
    // What the listing adds to the bytes held ahead (`held`), while it is held.
    std::atomic<std::size_t>* held = nullptr;
    std::size_t heldBytes = 0;
  };
  struct FolderPlace {
    std::u16string root;
    std::uint64_t volume = 0;
    // The depth of the walk's folder whose files' read-ahead goes with this folder's: its own
    // once the walk is inside it, before that the walk's folder it was listed below. Set anew
    // by the walk when it enters a folder listed ahead, while the lister may read it.
    std::atomic<std::size_t> depth{0};
    std::uint32_t pathIndex = 0;
    std::u16string names;  // a folder listed ahead: its subfolders' names, which its jobs view
    // Jobs before this one were claimed: only the lister claims them. The lister's thread only.
    std::size_t nextUnclaimed = 0;
  };
  using Chain = ReadAheadChain<Job, FolderPlace>;

  void work();
  // Sorts the entries of a subfolder just listed (`job`, of `folder`) that the walk will
  // visit when it enters it into walkedFiles_ and walkedFolders_, in its visiting order: true
  // when the walk will surely list the same entries and enter the folder. `prefixUnits`: the
  // length of the subfolder's full path and one separator; `relative`: its path below the root.
  bool sortWalkedEntries(const Chain::Folder& folder, const Job& job, std::size_t prefixUnits,
                         std::u16string_view relative);
  // Hands the sorted files of a subfolder just listed to the digest workers.
  void announceFiles(const Chain::Folder& folder, const RecordedListing& listing,
                     std::u16string_view relative);
  // Announces the sorted subfolders of a subfolder just listed, to be listed ahead in turn,
  // while the listings held ahead leave room for it.
  void listBelow(const Chain::Folder& folder, const RecordedListing& listing,
                 std::u16string_view relative);
  // Whether a folder listed ahead has the walk's subfolders, in the walk's order.
  static bool sameSubfolders(const Chain::Folder& folder, std::u16string_view root,
                             const ElementEntry* entries, std::size_t count);

  const FileSystemView& fileSystem_;
  const bool followLinks_;
  DigestAhead* digest_ = nullptr;
  std::uint32_t enumFlags_ = 0;
  // A copy of its own: a set matches through a buffer of its own, and the walk uses the
  // original on its thread.
  ExcludeSet excludes_;
  std::u16string matchedBuffer_;  // paths to match; the lister's thread only
  // The entries of the subfolder just listed that the walk will visit, as indexes into its
  // listing, in visiting order; the lister's thread only.
  std::vector<std::size_t> walkedFiles_;
  std::vector<std::size_t> walkedFolders_;
  FileChooser choose_;
  std::vector<std::u16string_view> chosenPaths_;  // the lister's thread only
  std::vector<std::uint8_t> chosen_;              // the lister's thread only
  std::u16string relativesBuffer_;                // the chooser's paths; the lister's thread only
  // The bytes of the listings held ahead and not taken by the walk yet. Before the chain, whose
  // jobs count down in it as they go.
  std::atomic<std::size_t> heldBytes_{0};
  Chain chain_;
  std::thread lister_;
};

}  // namespace Tallyroot
