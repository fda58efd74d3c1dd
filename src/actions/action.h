// What a run does with the elements the walk meets: print them, store them, compare them,
// or compare and store them. The walk calls these operations in its fixed order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "actions/output_writer.h"
#include "base/checksum_type.h"
#include "base/element_record.h"

namespace Tallyroot {

class ExcludeSet;
class FileDigestContext;

// What a run tells its action besides the constructor's arguments.
struct ActionSettings {
  const ExcludeSet* excludes = nullptr;              // patterns that left elements out of the walk
  ChecksumType checksumType = kDefaultChecksumType;  // the run's checksum type
};

class Action {
 public:
  explicit Action(OutputWriter* writer) : writer(writer) {}
  virtual ~Action() = default;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  // Shows "browsing" and the folder path while the folder is listed.
  virtual void enterFolder(std::u16string_view folderPath);
  // Reports a folder that cannot be listed.
  virtual void folderError(std::u16string_view folderPath, std::uint32_t code);
  // The listing is complete: the progress text goes.
  virtual void folderListed();
  // The folder's entries in the order they are visited, from just before folderListed until
  // listingDone, which comes after the folder's last element (also when the walk stops early).
  virtual void listingSorted(const ElementEntry* /*entries*/, std::size_t /*count*/) {}
  virtual void listingDone() {}

  // Before the walk visits a listed folder's elements from `from` on: in `toRead`, a mark for
  // each entry from `from` on, 1 for each file whose visit will read it, so that it may be
  // read ahead of the walk. Every file unless the action knows better; a file left at 0 is
  // still read in its turn when its visit asks for it. Answers up to which entry the marks are
  // known (`toRead` holds that many less `from`): the walk asks again from there once it comes
  // near (`count` when all are known). `folder`: the folder's path below the root.
  virtual std::size_t markFilesToRead(std::uint32_t pathIndex, std::u16string_view folder,
                                      const ElementEntry* entries, std::size_t count,
                                      std::size_t from, std::vector<std::uint8_t>& toRead);
  // Whether every file visited is read, so that the files of folders not yet listed may be
  // read ahead too.
  virtual bool readsEveryFile() const { return true; }
  // Whether some files of folders not yet listed may be read ahead: those markFilesAhead
  // chooses.
  virtual bool readsFilesAhead() const { return readsEveryFile(); }
  // For the files of a folder listed ahead of the walk, by their paths below the root in
  // visiting order: 1 for each file whose visit will read it. Called on the thread that lists
  // ahead while the walk goes on with its own calls.
  virtual void markFilesAhead(std::uint32_t /*pathIndex*/,
                              const std::vector<std::u16string_view>& relatives,
                              std::vector<std::uint8_t>& toRead) {
    toRead.assign(relatives.size(), 1);
  }

  // `relative`: the element's path below `root`; `record` holds its name.
  virtual bool visitFolder(std::u16string_view root, std::u16string_view relative,
                           const ElementRecord& record, std::uint32_t pathIndex) = 0;
  // False when the file could not be processed.
  virtual bool visitFile(std::u16string_view root, std::u16string_view relative,
                         FileDigestContext& digest, std::uint32_t* checksum,
                         const ElementRecord& record, std::uint32_t pathIndex) = 0;
  // Called after the complete walk of a folder argument; a walk that stopped early does
  // not call it, since what it did not reach was not checked.
  virtual void endPath(std::u16string_view root, std::uint32_t pathIndex) = 0;
  // Called once after every path was walked; reports what only the whole run can tell.
  // False when the run must end as failed.
  virtual bool endRun() { return !runMustStop(); }
  // Called instead of endRun when the walk stopped early: what the action holds back is
  // written, so that the new list holds every line finished before the stop.
  virtual void runStopped() {}
  // Called once before the walk. A comparing action passes over the stored lines that the
  // excludes match and refuses a list stored with another checksum type.
  virtual void configure(const ActionSettings&) {}

  // The SHA-256 of the new list the action wrote, 64 hex digits; empty when it writes none.
  virtual std::u16string newListSha256() { return {}; }

  // True once the action met a failure that no option may ignore (a list that cannot be
  // written or read): the walk then stops at once.
  bool runMustStop() const { return mustStop_; }

 protected:
  void requestStop() { mustStop_ = true; }
  // After the digest of the file at `fullPath` failed: true, with the stop requested, when
  // the failure ends the run instead of being an unreadable file. So it is when the run was
  // interrupted while the file was read (the file gets no result and no line), and when no
  // descriptor or memory was left to open it (reported with the code; `afterPath`: the
  // file's path stands on the line already).
  bool digestFailureEndsRun(const FileDigestContext& digest, std::u16string_view fullPath,
                            bool afterPath = false);

  OutputWriter* writer;

 private:
  bool mustStop_ = false;
};

}  // namespace Tallyroot
