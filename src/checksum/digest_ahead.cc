#include "checksum/digest_ahead.h"

#include <algorithm>

#include "base/element_paths.h"
#include "checksum/file_digest.h"
#include "checksum/md5_multibuffer.h"
#include "checksum/whole_file.h"

namespace Tallyroot {
namespace {

// How far ahead of the walk work may go within one folder: enough to keep every thread busy,
// few enough that a walk stopping early wastes little and reads stay near the walk.
// With batches of small files the window is at least three batches long, so that the walk and
// a worker can each hash a whole batch while the walk takes the results of a third.
constexpr std::size_t kLookahead = 32;
// Files up to this length are read whole into memory and hashed side by side (md5); larger
// ones are read piecewise on the one-message engine.
constexpr std::uint64_t kBatchFileLimit = 256 * 1024;
// Memory for the files of one batch; a batch ends early when its files would not fit.
constexpr std::size_t kBatchArenaSize = 4 << 20;
// Workers read through smaller buffers than the walk's: most files are small, and the page
// cache serves large reads in pieces of this size just as well.
constexpr std::uint32_t kWorkerBufferSize = 1u << 20;
// A file takes some microseconds to hash; a waiting thread spins about that long before it
// sleeps, since a sleep and a wake cost more than that.
constexpr int kSpins = 4000;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

DigestAhead::DigestAhead(ChecksumType type, unsigned workers)
    : type_(type),
      batchLanes_(type == ChecksumType::kMd5 ? static_cast<std::size_t>(bestMd5Lanes()) : 1),
      lookahead_(std::max(kLookahead, 3 * batchLanes_)) {
  if (batchLanes_ > 1) walkArena_ = std::make_unique<unsigned char[]>(kBatchArenaSize);
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

DigestAhead::~DigestAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void DigestAhead::wakeIdleWorkers() {
  bool idle;
  {
    std::lock_guard lock(mutex_);
    idle = idleWorkers_ > 0;
  }
  if (idle) workAvailable_.notify_all();
}

void DigestAhead::beginFolder(std::u16string_view root, const ElementEntry* entries,
                              std::size_t count, const std::uint8_t* toRead) {
  auto folder = std::make_unique<Folder>();
  folder->root.assign(root);
  std::size_t files = 0;
  for (std::size_t i = 0; i < count; ++i) files += entries[i].record->isDirectory() ? 0 : 1;
  folder->jobs = std::make_unique<Job[]>(files);
  for (std::size_t i = 0; i < count; ++i) {
    if (entries[i].record->isDirectory()) continue;
    Job& job = folder->jobs[folder->count++];
    job.record = entries[i].record;
    job.readAhead = toRead[i] != 0;
  }
  Folder& added = *folder;
  {
    std::lock_guard lock(mutex_);
    folders_.push_back(std::move(folder));
  }
  wakeIdleWorkers();
  hintFilesAhead(added, 0);
}

void DigestAhead::hintFilesAhead(Folder& folder, std::size_t next) {
  hints_.hintAhead(folder.root, next, folder.count, folder.hinted,
                   [&folder](std::size_t i) -> const ElementRecord* {
                     const Job& job = folder.jobs[i];
                     return job.readAhead ? job.record : nullptr;
                   });
}

void DigestAhead::endFolder() {
  Folder* folder;
  {
    std::lock_guard lock(mutex_);
    if (folders_.empty()) return;
    folder = folders_.back().get();
    for (std::size_t i = 0; i < folder->count; ++i) {
      std::uint8_t pending = kPending;
      folder->jobs[i].state.compare_exchange_strong(pending, kDropped);
    }
  }
  // A worker still reading one of the folder's files writes into its job: wait for it.
  if (folder->running.load() != 0) {
    std::unique_lock lock(doneMutex_);
    jobDone_.wait(lock, [folder] { return folder->running.load() == 0; });
  }
  std::lock_guard lock(mutex_);
  folders_.pop_back();
}

bool DigestAhead::claim(Job& job) {
  std::uint8_t pending = kPending;
  return job.state.load(std::memory_order_relaxed) == kPending &&
         job.state.compare_exchange_strong(pending, kRunning);
}

bool DigestAhead::batchable(const Job& job) const {
  return batchLanes_ > 1 && job.record->size() <= kBatchFileLimit;
}

void DigestAhead::extendBatch(Folder& folder, std::size_t from, std::size_t end,
                              Batch& batch) const {
  std::size_t used = 0;
  for (std::size_t i = 0; i < batch.count; ++i) used += batch.jobs[i]->record->size() + 1;
  for (std::size_t i = from; i < end && batch.count < batchLanes_; ++i) {
    Job& job = folder.jobs[i];
    if (!batchable(job) || used + job.record->size() + 1 > kBatchArenaSize) continue;
    if (!claimAhead(job)) continue;
    batch.jobs[batch.count++] = &job;
    used += job.record->size() + 1;
  }
}

bool DigestAhead::claimWork(Folder*& found, Batch& batch) {
  // Innermost folder first: its files come next in the walk; an enclosing folder's later
  // files come only after the innermost folder's subtree.
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    Folder& folder = **it;
    const std::size_t cursor = folder.cursor.load();
    const std::size_t end = std::min(folder.count, cursor + lookahead_);
    for (std::size_t i = cursor; i < end; ++i) {
      if (claimAhead(folder.jobs[i])) {
        found = &folder;
        batch.jobs[0] = &folder.jobs[i];
        batch.count = 1;
        if (batchable(folder.jobs[i])) extendBatch(folder, i + 1, end, batch);
        folder.running.fetch_add(static_cast<unsigned>(batch.count));
        return true;
      }
    }
  }
  return false;
}

void DigestAhead::compute(const Folder& folder, const Batch& batch, CCRC<unsigned int>* crc,
                          unsigned char* buffer, std::uint32_t bufferSize,
                          unsigned char* batchArena, std::u16string& path) {
  if (batch.count == 1 && !batchable(*batch.jobs[0])) {
    Job& job = *batch.jobs[0];
    formatFullPath(path, folder.root, job.record->pathView());
    job.ok = computeDigest(type_, crc, buffer, bufferSize, path, job.record->size(), job.checksum);
    job.state.store(kDone, std::memory_order_release);
    return;
  }
  // Read every file whole, then hash those read in one pass over the lanes.
  Md5Message messages[16];
  Job* read[16];
  std::size_t readCount = 0;
  unsigned char* place = batchArena;
  for (std::size_t i = 0; i < batch.count; ++i) {
    Job& job = *batch.jobs[i];
    formatFullPath(path, folder.root, job.record->pathView());
    const std::uint64_t length = job.record->size();
    job.ok = readWholeFile(path, length, place);
    if (!job.ok) continue;
    messages[readCount] = {place, length};
    read[readCount++] = &job;
    place += length + 1;
  }
  std::uint32_t digests[16][4];
  md5Messages(messages, readCount, digests);
  for (std::size_t i = 0; i < readCount; ++i)
    std::copy(digests[i], digests[i] + 4, read[i]->checksum);
  for (std::size_t i = 0; i < batch.count; ++i)
    batch.jobs[i]->state.store(kDone, std::memory_order_release);
}

void DigestAhead::work() {
  std::unique_ptr<CCRC<unsigned int>> crc;
  if (type_ == ChecksumType::kCrc) crc = std::make_unique<CCRC<unsigned int>>();
  auto buffer = std::make_unique<unsigned char[]>(kWorkerBufferSize);
  std::unique_ptr<unsigned char[]> arena;
  if (batchLanes_ > 1) arena = std::make_unique<unsigned char[]>(kBatchArenaSize);
  std::u16string path;
  for (;;) {
    Folder* folder = nullptr;
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      while (!stopping_ && !claimWork(folder, batch)) {
        ++idleWorkers_;
        workAvailable_.wait(lock);
        --idleWorkers_;
      }
      if (stopping_) return;
    }
    compute(*folder, batch, crc.get(), buffer.get(), kWorkerBufferSize, arena.get(), path);
    folder->running.fetch_sub(static_cast<unsigned>(batch.count));
    { std::lock_guard lock(doneMutex_); }
    jobDone_.notify_all();
  }
}

DigestAhead::Outcome DigestAhead::take(const ElementRecord& record, std::uint32_t* checksum,
                                       FileDigestContext& context) {
  Folder* folder;
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    if (folders_.empty()) return Outcome::kNotAnnounced;
    folder = folders_.back().get();
    index = folder->cursor.load();
    while (index < folder->count && folder->jobs[index].record != &record) ++index;
    if (index == folder->count) return Outcome::kNotAnnounced;
    // Files the walk passed without asking (a comparison reads no new file) are dropped.
    for (std::size_t i = folder->cursor.load(); i < index; ++i) {
      std::uint8_t pending = kPending;
      folder->jobs[i].state.compare_exchange_strong(pending, kDropped);
    }
    folder->cursor.store(index + 1);
  }
  wakeIdleWorkers();  // the lookahead window moved
  hintFilesAhead(*folder, index + 1);

  Job& job = folder->jobs[index];
  const std::size_t end = std::min(folder->count, index + lookahead_);
  // Computes the job at `at`, already claimed, on this thread, together with the small files
  // after it that can join its batch.
  const auto computeHere = [&](std::size_t at) {
    Batch batch;
    batch.jobs[0] = &folder->jobs[at];
    batch.count = 1;
    if (batchable(folder->jobs[at])) extendBatch(*folder, at + 1, end, batch);
    compute(*folder, batch, context.crc_.get(), context.buffer_.get(), context.bufferSize_,
            walkArena_.get(), walkPath_);
  };
  for (int spins = 0; job.state.load(std::memory_order_acquire) != kDone;) {
    if (claim(job)) {
      computeHere(index);
      break;
    }
    // A worker is reading this file: read a later one meanwhile rather than wait idle.
    bool helped = false;
    for (std::size_t i = index + 1; i < end && !helped; ++i) {
      if (claimAhead(folder->jobs[i])) {
        computeHere(i);
        helped = true;
      }
    }
    if (helped) continue;
    if (++spins < kSpins) {
      relax();
      continue;
    }
    std::unique_lock lock(doneMutex_);
    jobDone_.wait(lock, [&job] { return job.state.load(std::memory_order_acquire) == kDone; });
  }
  if (!job.ok) return Outcome::kFailed;
  std::copy(job.checksum, job.checksum + kChecksumWords, checksum);
  return Outcome::kDigested;
}

}  // namespace Tallyroot
