// The read-ahead of one run, in front of the walk: it owns the lister (folders listed ahead)
// and the digest workers (files read and hashed ahead), is told when the walk enters and
// leaves a folder, and keeps the depth of the walk's chain of folders, which both use to
// drop what the walk will not reach. Stores and comparisons are served alike: the files read
// ahead are the ones the action marks, in the folder the walk is in and in folders listed
// ahead of it. Its threads stop in one place and in one order: the lister first, since it
// hands files to the workers, then the workers.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "checksum/digest_ahead.h"
#include "platform/directory_search.h"
#include "walk/entry_store.h"
#include "walk/listing_ahead.h"
#include "walk/recorded_listing.h"

namespace Tallyroot {

class ReadAhead {
 public:
  // Either part may be missing: no workers (one core, or a type that reads no contents), or
  // no lister (no thread or memory for it).
  ReadAhead(std::unique_ptr<DigestAhead> digest, std::unique_ptr<ListingAhead> lister);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The walk's listing filters entries with `enumFlags` and `excludes` (may be null): so are
  // the folders listed ahead filtered. Before the walk starts.
  void listAs(std::uint32_t enumFlags, const ExcludeSet* excludes) {
    if (lister_) lister_->listAs(enumFlags, excludes);
  }
  // The files of folders listed ahead go to the workers as well, filtered as listAs() says;
  // those `choose` marks, or all without it. Before the walk starts.
  void readListedFilesAhead(ListingAhead::FileChooser choose);

  // Whether the files of the folders the walk enters are read ahead (the walk then marks
  // which ones for enterFolder).
  bool readsFiles() const { return digest_ != nullptr; }
  DigestAhead* digest() const { return digest_.get(); }

  // The listing of the subfolder `name` of the innermost folder, when it was listed ahead;
  // nullptr when the walk must list it itself.
  std::unique_ptr<RecordedListing> takeListing(std::u16string_view name);

  // The walk has sorted the folder `relative` below `root` (`identity`: what it is), of path
  // argument `pathIndex`: these are its entries in visiting order; `toRead` marks the files
  // to read ahead, one mark per entry for its first entries (none when readsFiles() is false):
  // the others are not read ahead until readAheadToo() marks them.
  void enterFolder(std::u16string_view root, std::u16string_view relative, std::uint32_t pathIndex,
                   const platform::FolderIdentity& identity, const ElementEntry* entries,
                   std::size_t count, std::span<const std::uint8_t> toRead);
  // More files of the innermost folder may be read ahead: `entries[0, count)` are entries of
  // it, the first file among them being its file number `firstFile` (files only), marked as
  // for enterFolder.
  void readAheadToo(std::size_t firstFile, const ElementEntry* entries, std::size_t count,
                    const std::uint8_t* toRead) {
    if (digest_) digest_->readAheadToo(firstFile, entries, count, toRead);
  }
  // The walk leaves the innermost folder: what was not taken of it, and of the folders
  // announced ahead below it, is dropped; the records of the folder may go afterwards.
  void leaveFolder();

  // Ends the lister, then the workers, and lets go of what they hold open: the walk goes on
  // alone. True when anything was let go. Also what the destructor does.
  bool stop();

 private:
  // Declared first, so that it goes last: the lister hands files to the workers.
  std::unique_ptr<DigestAhead> digest_;
  std::unique_ptr<ListingAhead> lister_;
  std::size_t depth_ = 0;  // folders entered and not left
};

}  // namespace Tallyroot
