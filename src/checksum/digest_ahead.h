// Digests the files of a listed folder ahead of the walk on worker threads. The walk
// announces each folder's files in visiting order once the listing is sorted; workers take
// the earliest files of the innermost folder first (that is where the walk is), and the walk
// takes each file's result in its turn, so that everything reported is exactly what a
// one-thread run reports. While it waits for a file a worker is reading, the walk reads a
// later file of the same folder itself. Results of files the walk does not take are dropped.
// For md5, small files are read into memory whole and hashed side by side in the lanes of
// the vector units, as many at once as the processor has lanes.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/checksum_type.h"
#include "base/element_record.h"
#include "base/read_ahead_chain.h"
#include "checksum/digest_engine.h"
#include "checksum/read_ahead_hints.h"
#include "platform/file.h"

namespace Tallyroot {

class FileDigestContext;

class DigestAhead {
 public:
  // kNotAnnounced: the caller digests the file itself. So it does a file whose opening ran
  // short of descriptors or memory ahead of it: the run, not the file, was in trouble there.
  enum class Outcome { kNotAnnounced, kDigested, kFailed };

  // Starts up to `workers` threads; fewer when the system gives no more (none at worst: the
  // walk then digests every file itself, with the same results).
  DigestAhead(ChecksumType type, unsigned workers);
  ~DigestAhead();
  DigestAhead(const DigestAhead&) = delete;
  DigestAhead& operator=(const DigestAhead&) = delete;

  // The walk has sorted the folder `folder` (its path below `root`): these are its entries in
  // visiting order. Workers read ahead only the files marked in `toRead` (one mark per entry,
  // for the first entries; the others are unmarked until readAheadToo marks them); the walk
  // reads any other file itself when it asks for it. What was digested for the folder while it
  // was announced ahead is kept when it is what the walk found.
  void beginFolder(std::u16string_view root, std::u16string_view folder,
                   const ElementEntry* entries, std::size_t count,
                   std::span<const std::uint8_t> toRead);

  // A file of a folder the walk has not listed yet: its name, as the walk's record will hold
  // it, and its length.
  struct ListedFile {
    std::u16string_view name;
    std::uint64_t length = 0;
    bool system = false;    // neither file nor folder
    bool readAhead = true;  // false: only the walk itself reads it, if it does
  };
  // The walk will enter `folder` (its path below `root`) later, inside the folder at `parentDepth`
  // of the chain of folders it is in: these are its files in visiting order, as a listing read
  // ahead found them. Workers may digest them before the walk gets there; the results are
  // used only if the walk's own listing finds the same files. Called by one thread only, the
  // one that lists ahead.
  void beginFolderAhead(std::size_t parentDepth, std::u16string_view root,
                        std::u16string_view folder, const std::vector<ListedFile>& files);
  // More files of the innermost folder may be read ahead: its entries `entries[0, count)`,
  // the first file among them being the folder's file number `firstFile` (counting its files
  // only), marked as beginFolder's `toRead`. Files marked before stay marked.
  void readAheadToo(std::size_t firstFile, const ElementEntry* entries, std::size_t count,
                    const std::uint8_t* toRead);
  // The walk leaves the innermost folder: work not taken is dropped.
  void endFolder();
  // The checksum of `record`: its result computed ahead, or computed now with the context's
  // own buffer when no worker has started it yet.
  Outcome take(const ElementRecord& record, std::uint32_t* checksum, FileDigestContext& context);
  // Ends the workers and closes what the walk's own reading holds open, so that the walk goes
  // on alone with fewer descriptors; the walk's thread. True when anything was let go.
  bool stopWorkers();
  // How many workers run (for tests).
  std::size_t workerCount() const { return workers_.size(); }
  // A folder of more files than this holds only the jobs of so many files at a time, near the
  // walk's place (4096, and never fewer than the window ahead of the walk needs): a folder of
  // a million files would otherwise hold a job for each. Tests make it small; 0 sets it back.
  static void setWideFolderSlotsForTesting(std::size_t slots);

 private:
  // One file to digest.
  // A wide folder holds one per file, so it is kept small: the flags share the first word with
  // the state, the name is found through the folder, and the checksum is in the folder's slots.
  struct Job : AheadJob {
    bool readAhead = true;  // false: only the walk itself reads the file, when it asks for it
    bool ok = false;
    // Its file could not be opened for want of descriptors or memory: the walk tries again.
    bool leftToWalk = false;
    // In a folder announced ahead: where its name starts in the folder's names (it ends
    // where the next file's starts).
    std::uint32_t nameStart = 0;
    const ElementRecord* record = nullptr;  // null until the walk announces the folder
    std::uint64_t length = 0;
    std::uint64_t endOffset = 0;  // the lengths of the folder's files up to this one's end
  };
  struct FolderRoot {
    std::u16string root;
    std::u16string names;  // the names of the files of a folder announced ahead
    // Each job's checksum, checksumSlotWords_ words apiece: written by whoever computes the
    // job, read by the walk once it is done.
    std::unique_ptr<std::uint32_t[]> checksums;
    // No job before this one can be claimed ahead any more: the search for work starts here.
    // Under the chain's lock.
    std::size_t noneClaimableBefore = 0;
    std::size_t hinted = 0;    // files up to here had their read-ahead hint; the walk's thread
    std::uint64_t serial = 0;  // this folder's own number, for opening its files by name
    // A wide folder the walk entered holds its jobs in a ring, placed from its entries as the
    // walk moves on: the entry of the next file to place, and which files are read ahead.
    // The walk's thread places them under the chain's lock.
    const ElementEntry* entries = nullptr;
    std::size_t nextEntry = 0;
    std::uint64_t bytesPlaced = 0;  // the lengths of the files placed or passed
    std::vector<bool> readAhead;
  };
  using Chain = ReadAheadChain<Job, FolderRoot>;
  using Folder = Chain::Folder;

  // Jobs claimed together: one job, or several small files hashed side by side.
  struct Batch {
    Job* jobs[16];
    std::size_t count = 0;
  };
  // What a thread digests with: an engine and a buffer for files read piecewise, and a buffer
  // for each lane for the small files read whole.
  struct Tools {
    DigestEngine* engine = nullptr;
    unsigned char* buffer = nullptr;
    std::uint32_t bufferSize = 0;
    unsigned char* laneBuffers = nullptr;
    std::u16string* path = nullptr;
    platform::FolderFiles* folderFiles = nullptr;
    // An open failed for want of descriptors or memory: a worker then stops, leaving what it
    // would hold to the walk.
    bool shortOfResources = false;
  };
  class LaneFeed;

  void work();
  // Which jobs a search for work may claim.
  enum class Claimable {
    kAny,
    // Files shorter than kHelpReadBytes: what the walk takes on while it waits, since its
    // own result and the lines after it wait as long as that work takes.
    kQuick,
    kSmall,  // small files, hashed side by side
  };
  // Claims the first job of the folder to be read ahead within the lookahead (of the kind
  // `which`), with the small files that follow it when they are hashed together.
  bool claimFirst(Folder& folder, std::size_t from, Batch& batch, Claimable which) const;
  // What the chain offers each folder to claim work from: the first jobs of its window.
  auto claimIn(Batch& batch, Claimable which = Claimable::kAny) const {
    return [this, &batch, which](Folder& folder) -> unsigned {
      return claimFirst(folder, folder.cursor.load(), batch, which)
                 ? static_cast<unsigned>(batch.count)
                 : 0;
    };
  }
  // Claims a job to be read ahead of the walk's need for it.
  static bool claimAhead(Job& job) { return job.readAhead && job.claim(); }
  bool batchable(const Job& job) const;
  // Adds pending small files of the folder from index `from` on, within `end`, to the batch.
  void extendBatch(Folder& folder, std::size_t from, std::size_t end, Batch& batch) const;
  // The end of the window of jobs that may be read ahead from `from` on: at most the
  // lookahead's count of files and, after the first, kBytesAhead of their lengths.
  std::size_t windowEnd(const Folder& folder, std::size_t from) const;
  // Fills in a file's job: its length, and where it ends among the folder's bytes, `bytes`
  // counting those of the files before it (and then this one's too).
  static Job& placeFile(Job& job, std::uint64_t length, std::uint64_t& bytes);
  // Places the jobs of a wide folder's files from `folder.placed` up to `end` in its ring, from
  // its entries; the files before `from` were passed by the walk and get none. A place taken
  // over must hold no job a worker still runs.
  static void placeWideFolderJobs(Folder& folder, std::size_t from, std::size_t end);
  // A new folder of `count` files, with room for the checksums of `slots` of them.
  std::unique_ptr<Folder> newFolder(std::size_t count, std::size_t slots = SIZE_MAX) const;
  // The walk entered a folder of more files than a ring holds: its first files are placed.
  void beginWideFolder(Folder& folder, const ElementEntry* entries, std::size_t count,
                       std::span<const std::uint8_t> toRead);
  // The walk is at file `file` of a wide folder, done with every file before it: the ring
  // holds the jobs from there on, as many as it has room for, when it is half passed.
  void placeFilesFrom(Folder& folder, std::size_t file);
  // The walk asks for a file of a wide folder beyond the jobs placed, having passed them
  // without asking (a compare does not read new files): the jobs from that file on are
  // placed and it is taken; empty when the file is not one of the folder's.
  Chain::Taken takeBeyondPlaced(const ElementRecord& record);
  // What the walk asks the chain for: the job of the file `record` names.
  static auto jobOf(const ElementRecord& record) {
    return [&record](const Job& job) { return job.record == &record; };
  }
  // The name of a job's file, as the walk's record holds it.
  static std::u16string_view nameOf(const Folder& folder, const Job& job);
  std::uint32_t* checksumOf(const Folder& folder, const Job& job) const {
    return folder.checksums.get() +
           static_cast<std::size_t>(&job - folder.jobs.get()) * checksumSlotWords_;
  }
  // Whether a folder announced ahead holds the files the walk found, in the same order.
  static bool sameFiles(const Folder& folder, const ElementEntry* entries, std::size_t count,
                        std::span<const std::uint8_t> toRead);
  // Computes the claimed jobs of `folder` and publishes each result; `counted` when the chain
  // counts them running. Small files go through the lanes, which take more small files on the
  // way for as long as there are any and `awaited` (if any) is not done.
  void compute(Folder& folder, const Batch& batch, bool counted, Tools& tools, const Job* awaited);
  // Hints the files the walk reaches soon after file `next` of the folder; the walk's thread.
  void hintFilesAhead(Folder& folder, std::size_t next);
  // Publishes a job's result; a job the chain counts running is then no longer.
  void publish(Folder& folder, Job& job, bool ok, bool counted);
  // Publishes the failure of a job whose file `tools` could not open; one that ran short of
  // descriptors or memory is left to the walk.
  void publishNotOpened(Folder& folder, Job& job, bool counted, const Tools& tools);
  // Opens the job's file for reading by its name in its folder; `tools.path` then holds its
  // full path. No memory for the path is a failure of the open, noted in `tools`.
  platform::File openFile(Tools& tools, const Folder& folder, const Job& job);
  void startWorkers(unsigned workers);
  // A number for a folder not numbered before.
  std::uint64_t newSerial() { return nextSerial_.fetch_add(1) + 1; }

  const ChecksumType type_;
  // How many small files are hashed at once: the lanes of the md5 path, 1 for the others.
  const std::size_t batchLanes_;
  const std::size_t lookahead_;
  // The words an engine writes for a file: those of the type, and at least the four the crc
  // clears.
  const std::size_t checksumSlotWords_;
  // How many jobs a wide folder's ring holds; see setWideFolderSlotsForTesting.
  const std::size_t wideFolderSlots_;
  Chain chain_;
  std::atomic<std::uint64_t> nextSerial_{0};
  std::u16string walkPath_;                // used by the walk's thread only
  platform::FolderFiles walkFolderFiles_;  // used by the walk's thread only
  ReadAheadHints hints_;                   // used by the walk's thread only
  ReadAheadHints hintsAhead_;  // for folders announced ahead; beginFolderAhead's thread only
  std::unique_ptr<unsigned char[]> walkLaneBuffers_;  // the walk's lanes; its thread only
  std::vector<std::thread> workers_;
};

}  // namespace Tallyroot
