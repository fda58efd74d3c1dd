#include "checksum/digest_ahead.h"

#include <algorithm>

#include "actions/element_paths.h"
#include "checksum/file_digest.h"

namespace Tallyroot {
namespace {

// How far ahead of the walk work may go within one folder: enough to keep every thread busy,
// few enough that a walk stopping early wastes little and reads stay near the walk.
constexpr std::size_t kLookahead = 32;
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

DigestAhead::DigestAhead(char16_t type, unsigned workers) : type_(type) {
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
                              std::size_t count) {
  auto folder = std::make_unique<Folder>();
  folder->root.assign(root);
  std::size_t files = 0;
  for (std::size_t i = 0; i < count; ++i) files += entries[i].record->isDirectory() ? 0 : 1;
  folder->jobs = std::make_unique<Job[]>(files);
  for (std::size_t i = 0; i < count; ++i) {
    if (!entries[i].record->isDirectory()) folder->jobs[folder->count++].record = entries[i].record;
  }
  {
    std::lock_guard lock(mutex_);
    folders_.push_back(std::move(folder));
  }
  wakeIdleWorkers();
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

bool DigestAhead::claimWork(Folder*& found, Job*& job) {
  // Innermost folder first: its files come next in the walk; an enclosing folder's later
  // files come only after the innermost folder's subtree.
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    Folder& folder = **it;
    const std::size_t cursor = folder.cursor.load();
    const std::size_t end = std::min(folder.count, cursor + kLookahead);
    for (std::size_t i = cursor; i < end; ++i) {
      if (claim(folder.jobs[i])) {
        found = &folder;
        job = &folder.jobs[i];
        folder.running.fetch_add(1);
        return true;
      }
    }
  }
  return false;
}

void DigestAhead::compute(const Folder& folder, Job& job, CCRC<unsigned int>* crc,
                          unsigned char* buffer, std::uint32_t bufferSize, std::u16string& path) {
  formatFullPath(path, folder.root, job.record->pathView());
  job.ok = computeDigest(type_, crc, buffer, bufferSize, path, job.record->size(), job.checksum);
  job.state.store(kDone, std::memory_order_release);
}

void DigestAhead::work() {
  std::unique_ptr<CCRC<unsigned int>> crc;
  if (type_ == u'c') crc = std::make_unique<CCRC<unsigned int>>();
  auto buffer = std::make_unique<unsigned char[]>(kWorkerBufferSize);
  std::u16string path;
  for (;;) {
    Folder* folder = nullptr;
    Job* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      while (!stopping_ && !claimWork(folder, job)) {
        ++idleWorkers_;
        workAvailable_.wait(lock);
        --idleWorkers_;
      }
      if (stopping_) return;
    }
    compute(*folder, *job, crc.get(), buffer.get(), kWorkerBufferSize, path);
    folder->running.fetch_sub(1);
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

  Job& job = folder->jobs[index];
  const auto computeHere = [&](Job& which) {
    formatFullPath(walkPath_, folder->root, which.record->pathView());
    which.ok = computeDigest(type_, context.crc.get(), context.buffer.get(), context.bufferSize,
                             walkPath_, which.record->size(), which.checksum);
    which.state.store(kDone, std::memory_order_release);
  };
  for (int spins = 0; job.state.load(std::memory_order_acquire) != kDone;) {
    if (claim(job)) {
      computeHere(job);
      break;
    }
    // A worker is reading this file: read a later one meanwhile rather than wait idle.
    bool helped = false;
    const std::size_t end = std::min(folder->count, index + kLookahead);
    for (std::size_t i = index + 1; i < end && !helped; ++i) {
      if (claim(folder->jobs[i])) {
        computeHere(folder->jobs[i]);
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
