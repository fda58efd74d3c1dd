// Work done ahead of a walk on threads of its own, in the order the walk will ask for it. It
// serves every kind of read-ahead of the walk: folders listed ahead and files digested ahead.
//
// The walk announces each folder it enters with one job per piece of work the folder's entries
// need, in visiting order, and leaves it again in the reverse order: the announced folders are
// the chain of folders the walk is inside, innermost last. Workers claim the earliest pending
// job within a window ahead of the walk's place in each folder, innermost folder first (that is
// where the walk is). The walk takes each job in its turn: a job no one started it may run
// itself; one running it waits for, or helps with later jobs meanwhile. Jobs the walk passes
// are dropped. When the walk leaves a folder, its pending jobs are dropped and its running ones
// waited for, so that what they read (the folder's records) can be released at once.
//
// A wide folder may hold its jobs in a ring of fewer places, the jobs near the walk's place:
// its owner places further jobs in the places of those the walk passed, keeping every job of
// the window ahead of the walk placed.
//
// A folder may also be announced ahead of the walk, before the walk has listed it itself (its
// listing was read ahead): its jobs are claimed after those of the chain, and when the walk
// enters the folder it adopts the jobs, with whatever is done already. A folder announced
// ahead that the walk never enters is dropped when the walk leaves the folder above it.
//
// A job is claimed by changing its state from pending, with no lock: the walk claims its next
// job that way. Workers search for work and enter it in the folder's count of running jobs
// under the chain's lock, so that leaving a folder sees every job a worker holds.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spin_pause.h"

namespace Tallyroot {

// The part of a job the chain looks at; each kind of work derives its jobs from it.
struct AheadJob {
  enum State : std::uint8_t { kPending, kRunning, kDone, kDropped };
  std::atomic<std::uint8_t> state{kPending};

  // True when the caller now holds the job: it was pending and is now running.
  bool claim() {
    std::uint8_t pending = kPending;
    return state.load(std::memory_order_relaxed) == kPending &&
           state.compare_exchange_strong(pending, kRunning);
  }
  // A pending job is not wanted any more: true when it was pending, so that nobody will run it.
  bool drop() {
    std::uint8_t pending = kPending;
    return state.compare_exchange_strong(pending, kDropped);
  }
  // Publishes the job's result: whoever sees it done sees what the job wrote.
  void finish() { state.store(kDone, std::memory_order_release); }
  bool isDone() const { return state.load(std::memory_order_acquire) == kDone; }
};

// `Job` derives from AheadJob; `Extra` is what each kind of work keeps per folder besides its
// jobs (the folder's path, for example).
template <typename Job, typename Extra>
class ReadAheadChain {
 public:
  struct Folder : Extra {
    // Job i of the folder: its jobs are held in `slots` places, all of them at once, or for a
    // wide folder in a ring that holds only the jobs near the walk's place (a power of two of
    // places, so that finding one takes no division).
    Job& job(std::size_t i) const { return jobs[i < slots ? i : i & (slots - 1)]; }

    std::unique_ptr<Job[]> jobs;
    std::size_t count = 0;
    std::size_t slots = 0;
    // Jobs before this one were placed: in a ring, those from `placed - slots` on are held.
    // Whoever fills the ring keeps every job a worker may look at, those in the window ahead
    // of the walk, placed and held.
    std::size_t placed = 0;
    std::atomic<std::size_t> cursor{0};  // the next job the walk will ask for
    std::atomic<unsigned> running{0};    // jobs a worker holds now
    // For a folder announced ahead: its path below the walk's root, and the depth of the
    // folder it lies in. Once the walk enters it, its path is where the chain keeps it.
    std::u16string path;
    std::size_t parentDepth = 0;
    bool entered = false;
    std::size_t pathUnits = 0;  // once entered: its path is the chain's path cut to this length
  };
  // A job the walk took: its folder and its place there.
  struct Taken {
    Folder* folder = nullptr;
    std::size_t index = 0;
    explicit operator bool() const { return folder != nullptr; }
    Job& job() const { return folder->job(index); }
  };

  // A folder of `count` jobs with room for all of them, to be filled and then announced; or,
  // with fewer `slots` (taken down to a power of two), a ring for the first `slots` of them,
  // and for the others as the walk moves on (the folder's owner places them).
  static std::unique_ptr<Folder> newFolder(std::size_t count, std::size_t slots = SIZE_MAX) {
    auto folder = std::make_unique<Folder>();
    folder->slots = count <= slots ? count : std::bit_floor(slots);
    folder->jobs = std::make_unique<Job[]>(folder->slots);
    folder->count = count;
    folder->placed = folder->slots;
    return folder;
  }

  // The walk entered the folder `path` (below the walk's root): its jobs come next, before the
  // rest of the enclosing folders'. The chain keeps one path, the innermost folder's: every
  // folder on the chain is a beginning of it, so that a deep chain holds no path per level.
  void enterFolder(std::unique_ptr<Folder> folder, std::u16string_view path) {
    const bool any = folder->count > 0;
    {
      std::lock_guard lock(mutex_);
      ++generation_;
      path_.assign(path);
      folder->entered = true;
      folder->pathUnits = path.size();
      std::u16string().swap(folder->path);
      folders_.push_back(std::move(folder));
    }
    if (any) wakeIdleWorkers();
  }

  // Calls `change` with the innermost folder under the chain's lock, on the walk's thread
  // (workers read what it changes under that lock); idle workers then look for work again.
  template <typename Change>
  void changeInnermost(Change change) {
    {
      std::lock_guard lock(mutex_);
      if (folders_.empty()) return;
      change(*folders_.back());
    }
    wakeIdleWorkers();
  }

  // Calls `use` with the path below the root of `folder`, a folder of the chain or one
  // announced ahead, on any thread; the folder must stay announced meanwhile (a job of it is
  // held). `use` runs under the chain's lock.
  template <typename Use>
  void withPath(const Folder& folder, Use use) const {
    std::lock_guard lock(mutex_);
    use(folder.entered ? std::u16string_view(path_).substr(0, folder.pathUnits)
                       : std::u16string_view(folder.path));
  }
  // The same for a folder the walk entered, on the walk's thread, which alone changes the path.
  std::u16string_view enteredPath(const Folder& folder) const {
    return std::u16string_view(path_).substr(0, folder.pathUnits);
  }
  // The innermost folder the walk entered, or null; on the walk's thread, which alone enters and
  // leaves folders.
  Folder* innermost() const { return folders_.empty() ? nullptr : folders_.back().get(); }

  // The walk leaves the innermost folder: its pending jobs are dropped, and the jobs workers
  // hold are waited for, since they write into the folder's jobs and read its records.
  void leaveFolder() {
    std::vector<std::unique_ptr<Folder>> aheadBelow;
    Folder* folder;
    {
      std::lock_guard lock(mutex_);
      if (folders_.empty()) return;
      folder = folders_.back().get();
      // Folders announced ahead inside this one that the walk did not enter go with it.
      const std::size_t depth = folders_.size() - 1;
      for (auto it = ahead_.begin(); it != ahead_.end();) {
        if ((*it)->parentDepth >= depth) {
          aheadBelow.push_back(std::move(*it));
          it = ahead_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (std::unique_ptr<Folder>& below : aheadBelow) discard(*below);
    discard(*folder);
    std::lock_guard lock(mutex_);
    folders_.pop_back();
  }

  // A folder below the folder at `parentDepth` of the chain, announced before the walk enters
  // it; `folder->path` names it for adopt().
  void announceAhead(std::unique_ptr<Folder> folder, std::size_t parentDepth) {
    folder->parentDepth = parentDepth;
    const bool any = folder->count > 0;
    {
      std::lock_guard lock(mutex_);
      ++generation_;
      ahead_.push_back(std::move(folder));
    }
    if (any) wakeIdleWorkers();
  }

  // The walk enters `path`: the folder announced ahead under that path, if any, taken out of
  // the folders ahead. The walk either announces it with enterFolder() or lets it go with
  // discard().
  std::unique_ptr<Folder> adopt(std::u16string_view path) {
    std::lock_guard lock(mutex_);
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
      if ((*it)->path != path) continue;
      std::unique_ptr<Folder> folder = std::move(*it);
      ahead_.erase(it);
      // It keeps its own path until enterFolder(): workers may still be opening its files.
      return folder;
    }
    return nullptr;
  }

  // Drops the folder's pending jobs and waits for those running; it may then be freed.
  void discard(Folder& folder) {
    {
      // Under the lock: a worker claims a job and counts it running in one step under it.
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < folder.slots; ++i) folder.jobs[i].drop();
    }
    if (folder.running.load() != 0) {
      std::unique_lock lock(doneMutex_);
      jobDone_.wait(lock, [&folder] { return folder.running.load() == 0; });
    }
  }

  // The walk asks for the job of the innermost folder that `matches`, searching from its place
  // on among the jobs placed; the jobs it passes are dropped. An empty answer when no such job
  // was placed. The window moves on with it: the caller wakes idle workers when that brings
  // them enough work.
  template <typename Matches>
  Taken take(Matches matches) {
    Taken taken;
    {
      std::lock_guard lock(mutex_);
      if (folders_.empty()) return taken;
      Folder& folder = *folders_.back();
      const std::size_t cursor = folder.cursor.load();
      std::size_t index = cursor;
      while (index < folder.placed && !matches(folder.job(index))) ++index;
      if (index >= folder.placed) return taken;
      for (std::size_t i = cursor; i < index; ++i) folder.job(i).drop();
      folder.cursor.store(index + 1);
      taken = {&folder, index};
    }
    return taken;
  }

  // Waits until `job` is done. Meanwhile `help()` may do other work and answers whether it
  // did; the wait spins a while before it sleeps, since most jobs take microseconds and a
  // sleep and a wake cost more than that.
  template <typename Help>
  void waitUntilDone(const Job& job, Help help) {
    constexpr int kSpins = 4000;
    for (int spins = 0; !job.isDone();) {
      if (help()) continue;
      if (++spins < kSpins) {
        platform::spinPause();
        continue;
      }
      std::unique_lock lock(doneMutex_);
      jobDone_.wait(lock, [&job] { return job.isDone(); });
    }
  }

  // For a worker: waits until `claim` finds work or the chain stops (false). `claim(folder)` is
  // offered each folder of the chain, innermost first, then the folders announced ahead in
  // turn, under the chain's lock; it claims jobs of that folder and answers how many, and the
  // first folder that gives any is `found`.
  template <typename Claim>
  bool waitForWork(Claim claim, Folder*& found) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) return false;
      if (claimLocked(claim, found)) return true;
      ++idleWorkers_;
      idleGeneration_ = generation_;
      idleChanged_.notify_all();
      workAvailable_.wait(lock);
      --idleWorkers_;
    }
  }

  // For the walk, while it waits: as waitForWork, without waiting when there is no work.
  template <typename Claim>
  bool tryClaim(Claim claim, Folder*& found) {
    std::lock_guard lock(mutex_);
    return claimLocked(claim, found);
  }

  // It is done with `count` jobs of `folder` it claimed in waitForWork or tryClaim.
  void finished(Folder& folder, unsigned count) {
    folder.running.fetch_sub(count);
    { std::lock_guard lock(doneMutex_); }  // a waiter between its check and its sleep sees it
    jobDone_.notify_all();
  }

  // Workers waiting for work look again.
  void wakeIdleWorkers() {
    bool idle;
    {
      std::lock_guard lock(mutex_);
      ++generation_;
      idle = idleWorkers_ > 0;
    }
    if (idle) workAvailable_.notify_all();
  }

  // Workers waiting for work give up.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    workAvailable_.notify_all();
    idleChanged_.notify_all();
  }

  // Waits until `workers` workers wait for work, having looked since work was last announced
  // or the window last moved: what they do until the walk moves on is done. For tests.
  void waitUntilSettled(unsigned workers) {
    std::unique_lock lock(mutex_);
    idleChanged_.wait(lock, [&] {
      return stopping_ || (idleWorkers_ >= workers && idleGeneration_ == generation_);
    });
  }

 private:
  template <typename Claim>
  bool claimLocked(Claim& claim, Folder*& found) {
    const auto offer = [&](Folder& folder) {
      const unsigned claimed = claim(folder);
      if (claimed == 0) return false;
      folder.running.fetch_add(claimed);
      found = &folder;
      return true;
    };
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
      if (offer(**it)) return true;
    }
    for (std::unique_ptr<Folder>& folder : ahead_) {
      if (offer(*folder)) return true;
    }
    return false;
  }

  mutable std::mutex mutex_;
  std::u16string path_;  // the innermost entered folder's path below the root; the walk writes it
  std::condition_variable workAvailable_;
  std::vector<std::unique_ptr<Folder>> folders_;  // the walk's chain, innermost last
  std::vector<std::unique_ptr<Folder>> ahead_;    // announced ahead, in the order announced
  unsigned idleWorkers_ = 0;
  // Bumped whenever there may be new work; the value when a worker last went idle.
  std::uint64_t generation_ = 0;
  std::uint64_t idleGeneration_ = 0;
  std::condition_variable idleChanged_;
  bool stopping_ = false;
  std::mutex doneMutex_;
  std::condition_variable jobDone_;
};

}  // namespace Tallyroot
