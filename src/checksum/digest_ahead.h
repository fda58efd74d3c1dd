// Digests the files of a listed folder ahead of the walk on worker threads. The walk
// announces each folder's files in visiting order once the listing is sorted; workers take
// the earliest files of the innermost folder first (that is where the walk is), and the walk
// takes each file's result in its turn, so that everything reported is exactly what a
// one-thread run reports. While it waits for a file a worker is reading, the walk reads a
// later file of the same folder itself. Results of files the walk does not take are dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "checksum/crc32.h"
#include "walk/entry_store.h"

namespace Tallyroot {

class FileDigestContext;

class DigestAhead {
 public:
  enum class Outcome { kNotAnnounced, kDigested, kFailed };

  DigestAhead(char16_t type, unsigned workers);
  ~DigestAhead();
  DigestAhead(const DigestAhead&) = delete;
  DigestAhead& operator=(const DigestAhead&) = delete;

  // The walk has sorted a folder below `root`: these are its entries in visiting order.
  void beginFolder(std::u16string_view root, const ElementEntry* entries, std::size_t count);
  // The walk leaves the innermost folder: work not taken is dropped.
  void endFolder();
  // The checksum of `record`: its result computed ahead, or computed now with the context's
  // own buffer when no worker has started it yet.
  Outcome take(const ElementRecord& record, std::uint32_t* checksum, FileDigestContext& context);

 private:
  enum State : std::uint8_t { kPending, kRunning, kDone, kDropped };
  struct Job {
    const ElementRecord* record = nullptr;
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
  };

  void work();
  // Claims a pending job of the innermost folders within the lookahead; under mutex_.
  bool claimWork(Folder*& folder, Job*& job);
  static bool claim(Job& job);
  void compute(const Folder& folder, Job& job, CCRC<unsigned int>* crc, unsigned char* buffer,
               std::uint32_t bufferSize, std::u16string& path);
  void wakeIdleWorkers();

  const char16_t type_;
  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable jobDone_;
  std::mutex doneMutex_;
  std::vector<std::unique_ptr<Folder>> folders_;  // the walk's chain, innermost last
  unsigned idleWorkers_ = 0;
  bool stopping_ = false;
  std::u16string walkPath_;  // used by the walk's thread only
  std::vector<std::thread> workers_;
};

}  // namespace Tallyroot
