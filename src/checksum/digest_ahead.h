// Digests the files of a listed folder ahead of the walk on worker threads. The walk
// announces each folder's files in visiting order once the listing is sorted; workers take
// the earliest files of the innermost folder first (that is where the walk is), and the walk
// takes each file's result in its turn, so that everything reported is exactly what a
// one-thread run reports. While it waits for a file a worker is reading, the walk reads a
// later file of the same folder itself. Results of files the walk does not take are dropped.
// For md5, small files are read into memory whole and hashed side by side in the lanes of
// the vector units, as many at once as the processor has lanes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/checksum_type.h"
#include "base/element_record.h"
#include "checksum/crc32.h"
#include "checksum/read_ahead_hints.h"

namespace Tallyroot {

class FileDigestContext;

class DigestAhead {
 public:
  enum class Outcome { kNotAnnounced, kDigested, kFailed };

  DigestAhead(ChecksumType type, unsigned workers);
  ~DigestAhead();
  DigestAhead(const DigestAhead&) = delete;
  DigestAhead& operator=(const DigestAhead&) = delete;

  // The walk has sorted a folder below `root`: these are its entries in visiting order.
  // Workers read ahead only the files marked in `toRead` (one mark per entry); the walk reads
  // any other file itself when it asks for it.
  void beginFolder(std::u16string_view root, const ElementEntry* entries, std::size_t count,
                   const std::uint8_t* toRead);
  // The walk leaves the innermost folder: work not taken is dropped.
  void endFolder();
  // The checksum of `record`: its result computed ahead, or computed now with the context's
  // own buffer when no worker has started it yet.
  Outcome take(const ElementRecord& record, std::uint32_t* checksum, FileDigestContext& context);

 private:
  enum State : std::uint8_t { kPending, kRunning, kDone, kDropped };
  struct Job {
    const ElementRecord* record = nullptr;
    bool readAhead = true;  // false: only the walk itself reads the file, when it asks for it
    std::atomic<std::uint8_t> state{kPending};
    bool ok = false;
    std::uint32_t checksum[kChecksumWords] = {};
  };
  struct Folder {
    std::u16string root;
    std::unique_ptr<Job[]> jobs;
    std::size_t count = 0;
    std::atomic<std::size_t> cursor{0};  // the next job the walk will ask for
    std::atomic<unsigned> running{0};    // jobs a worker is reading now
    std::size_t hinted = 0;              // files up to here had their read-ahead hint
  };

  // Jobs claimed together: one job, or several small files hashed side by side.
  struct Batch {
    Job* jobs[16];
    std::size_t count = 0;
  };

  void work();
  // Claims a pending job of the innermost folders within the lookahead, with the small files
  // that follow it when they are hashed together; under mutex_.
  bool claimWork(Folder*& folder, Batch& batch);
  static bool claim(Job& job);
  // Claims a job to be read ahead of the walk's need for it.
  static bool claimAhead(Job& job) { return job.readAhead && claim(job); }
  bool batchable(const Job& job) const;
  // Adds pending small files of the folder from index `from` on, within `end`, to the batch.
  void extendBatch(Folder& folder, std::size_t from, std::size_t end, Batch& batch) const;
  // Computes the claimed jobs and marks them done.
  void compute(const Folder& folder, const Batch& batch, CCRC<unsigned int>* crc,
               unsigned char* buffer, std::uint32_t bufferSize, unsigned char* batchArena,
               std::u16string& path);
  void wakeIdleWorkers();
  // Hints the files the walk reaches soon after file `next` of the folder; the walk's thread.
  void hintFilesAhead(Folder& folder, std::size_t next);

  const ChecksumType type_;
  // How many small files are hashed at once: the lanes of the md5 path, 1 for crc.
  const std::size_t batchLanes_;
  const std::size_t lookahead_;
  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable jobDone_;
  std::mutex doneMutex_;
  std::vector<std::unique_ptr<Folder>> folders_;  // the walk's chain, innermost last
  unsigned idleWorkers_ = 0;
  bool stopping_ = false;
  std::u16string walkPath_;                     // used by the walk's thread only
  ReadAheadHints hints_;                        // used by the walk's thread only
  std::unique_ptr<unsigned char[]> walkArena_;  // the walk's batches; its thread only
  std::vector<std::thread> workers_;
};

}  // namespace Tallyroot
