#include "checksum/digest_ahead.h"

#include <algorithm>
#include <bit>
#include <new>
#include <system_error>

#include "base/element_paths.h"
#include "checksum/file_digest.h"
#include "checksum/listed_read.h"
#include "hash/md5_multibuffer.h"
#include "platform/interruption.h"

namespace Tallyroot {
namespace {

// How far ahead of the walk work may go within one folder: enough to keep every thread busy,
// few enough that a walk stopping early wastes little and reads stay near the walk.
// With small files hashed side by side the window holds at least eight lanes' worth, so that
// the lanes of the walk and of a worker keep finding small files while the walk moves on.
constexpr std::size_t kLookahead = 32;
// And so many bytes: a few large files keep every thread busy as well as many small ones do.
constexpr std::uint64_t kBytesAhead = 64 << 20;
// Files up to this length are read whole into memory and hashed side by side (md5); larger
// ones are read piecewise on the one-message engine.
constexpr std::uint64_t kBatchFileLimit = 256 * 1024;
// Each lane reads its small file whole into a buffer of its own.
constexpr std::size_t kLaneBufferSize = kBatchFileLimit + 1;

constexpr std::size_t kWideFolderSlots = 4096;
std::atomic<std::size_t> wideFolderSlots{kWideFolderSlots};

}  // namespace

DigestAhead::DigestAhead(ChecksumType type, unsigned workers)
    : type_(type),
      batchLanes_(sideBySideLanes(type)),
      lookahead_(std::max(kLookahead, 8 * batchLanes_)),
      checksumSlotWords_(std::max<std::size_t>(4, checksumTypeInfo(type).words)),
      // Half a ring is always placed ahead of the walk: the window and the hints must fit.
      wideFolderSlots_(std::bit_ceil(
          std::max(wideFolderSlots.load(), 2 * (lookahead_ + ReadAheadHints::kDistance + 1)))) {
  // Lane buffers are filled before they are read: left untouched, their pages cost nothing
  // until lanes use them.
  if (batchLanes_ > 1)
    walkLaneBuffers_ =
        std::make_unique_for_overwrite<unsigned char[]>(batchLanes_ * kLaneBufferSize);
  startWorkers(workers);
}

void DigestAhead::startWorkers(unsigned workers) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a limit on processes): the threads there are do
      // all the work, and the results are the same.
      return;
    }
  }
}

DigestAhead::~DigestAhead() {
  chain_.stop();
  for (std::thread& worker : workers_) worker.join();
}

bool DigestAhead::stopWorkers() {
  const bool any = !workers_.empty() || walkFolderFiles_.holdsFolder();
  chain_.stop();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  walkFolderFiles_.closeFolder();
  return any;
}

namespace {

// Whether entry `i` is marked to be read ahead.
bool marked(std::span<const std::uint8_t> toRead, std::size_t i) {
  return i < toRead.size() && toRead[i] != 0;
}

}  // namespace

bool DigestAhead::sameFiles(const Folder& folder, const ElementEntry* entries, std::size_t count,
                            std::span<const std::uint8_t> toRead) {
  std::size_t file = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ElementRecord& record = *entries[i].record;
    if (record.isDirectory()) continue;
    if (file == folder.count) return false;
    const Job& job = folder.jobs[file++];
    if (nameOf(folder, job) != record.nameView() || job.length != record.size()) return false;
    // Read ahead though the walk will not read it: not the list of files that was chosen.
    if (job.readAhead && !marked(toRead, i)) return false;
  }
  return file == folder.count;
}

void DigestAhead::setWideFolderSlotsForTesting(std::size_t slots) {
  wideFolderSlots = slots == 0 ? kWideFolderSlots : slots;
}

std::unique_ptr<DigestAhead::Folder> DigestAhead::newFolder(std::size_t count,
                                                            std::size_t slots) const {
  static_assert(sizeof(Job) <= 32, "a folder announced ahead holds a job per file");
  std::unique_ptr<Folder> folder = Chain::newFolder(count, slots);
  folder->checksums =
      std::make_unique_for_overwrite<std::uint32_t[]>(folder->slots * checksumSlotWords_);
  return folder;
}

std::u16string_view DigestAhead::nameOf(const Folder& folder, const Job& job) {
  if (folder.names.empty()) return job.record->nameView();
  const auto index = static_cast<std::size_t>(&job - folder.jobs.get());
  const std::size_t end =
      index + 1 < folder.count ? folder.jobs[index + 1].nameStart : folder.names.size();
  return std::u16string_view(folder.names).substr(job.nameStart, end - job.nameStart);
}

DigestAhead::Job& DigestAhead::placeFile(Job& job, std::uint64_t length, std::uint64_t& bytes) {
  bytes += length;
  job.length = length;
  job.endOffset = bytes;
  return job;
}

void DigestAhead::placeWideFolderJobs(Folder& folder, std::size_t from, std::size_t end) {
  for (; folder.placed < end; ++folder.placed) {
    const ElementRecord* record;
    do {
      record = folder.entries[folder.nextEntry++].record;
    } while (record->isDirectory());
    if (folder.placed < from) {
      folder.bytesPlaced += record->size();
      continue;
    }
    Job& job = placeFile(folder.job(folder.placed), record->size(), folder.bytesPlaced);
    job.state.store(AheadJob::kPending);
    job.ok = false;
    job.leftToWalk = false;
    job.record = record;
    job.readAhead = folder.readAhead[folder.placed];
  }
}

void DigestAhead::beginWideFolder(Folder& folder, const ElementEntry* entries, std::size_t count,
                                  std::span<const std::uint8_t> toRead) {
  folder.entries = entries;
  folder.readAhead.resize(folder.count);
  for (std::size_t i = 0, file = 0; i < count; ++i) {
    if (!entries[i].record->isDirectory()) folder.readAhead[file++] = marked(toRead, i);
  }
  folder.placed = 0;
  placeWideFolderJobs(folder, 0, folder.slots);
}

void DigestAhead::placeFilesFrom(Folder& folder, std::size_t file) {
  const std::size_t end = std::min(folder.count, file + folder.slots - 1);
  if (file >= folder.placed) {
    // The walk passed every job placed without asking for it: none is wanted any more.
    chain_.changeInnermost([&](Folder& innermost) {
      for (std::size_t i = innermost.cursor.load(); i < innermost.placed; ++i)
        innermost.job(i).drop();
      innermost.cursor.store(file);
    });
  }
  // The places taken over hold jobs of files the walk passed, the file before `file` aside; a
  // worker may still be reading one.
  for (std::size_t i = std::max(folder.placed, file); i < end; ++i) {
    const Job& passed = folder.job(i);
    if (passed.state.load() == AheadJob::kRunning)
      chain_.waitUntilDone(passed, [] { return false; });
  }
  chain_.changeInnermost([&](Folder& innermost) {
    placeWideFolderJobs(innermost, file, end);
    // Places the search for work passed over hold new jobs now.
    innermost.noneClaimableBefore = 0;
    innermost.hinted = std::max(innermost.hinted, file);
  });
}

DigestAhead::Chain::Taken DigestAhead::takeBeyondPlaced(const ElementRecord& record) {
  Folder* folder = chain_.innermost();
  if (folder == nullptr || folder->entries == nullptr || folder->placed == folder->count) return {};
  std::size_t file = folder->placed;
  for (std::size_t entry = folder->nextEntry; file < folder->count; ++entry) {
    const ElementRecord* listed = folder->entries[entry].record;
    if (listed == &record) break;
    if (!listed->isDirectory()) ++file;
  }
  if (file == folder->count) return {};
  placeFilesFrom(*folder, file);
  return chain_.take(jobOf(record));
}

void DigestAhead::beginFolder(std::u16string_view root, std::u16string_view relative,
                              const ElementEntry* entries, std::size_t count,
                              std::span<const std::uint8_t> toRead) {
  std::unique_ptr<Folder> folder = chain_.adopt(relative);
  if (folder && (folder->root != root || !sameFiles(*folder, entries, count, toRead))) {
    chain_.discard(*folder);  // the folder changed since it was listed ahead
    folder.reset();
  }
  if (folder) {
    // Jobs running or done stay as they are; the walk now finds them by its records. A file
    // not chosen ahead that the walk will read may be read ahead from now on. The folder is
    // out of the chain, so no worker looks at its jobs meanwhile.
    for (std::size_t i = 0, file = 0; i < count; ++i) {
      if (entries[i].record->isDirectory()) continue;
      Job& job = folder->jobs[file++];
      job.record = entries[i].record;
      if (marked(toRead, i) && !job.readAhead) {
        job.readAhead = true;
        folder->noneClaimableBefore = 0;
      }
    }
  } else if (const std::size_t files = countFiles(entries, count); files > wideFolderSlots_) {
    folder = newFolder(files, wideFolderSlots_);
    folder->root.assign(root);
    folder->serial = newSerial();
    beginWideFolder(*folder, entries, count, toRead);
  } else {
    folder = newFolder(files);
    folder->root.assign(root);
    folder->serial = newSerial();
    std::uint64_t bytes = 0;
    for (std::size_t i = 0, file = 0; i < count; ++i) {
      const ElementRecord& record = *entries[i].record;
      if (record.isDirectory()) continue;
      Job& job = placeFile(folder->jobs[file++], record.size(), bytes);
      job.record = &record;
      job.readAhead = marked(toRead, i);
    }
  }
  Folder& entered = *folder;
  chain_.enterFolder(std::move(folder), relative);
  hintFilesAhead(entered, 0);
}

void DigestAhead::readAheadToo(std::size_t firstFile, const ElementEntry* entries,
                               std::size_t count, const std::uint8_t* toRead) {
  chain_.changeInnermost([&](Folder& folder) {
    bool more = false;
    for (std::size_t i = 0, file = firstFile; i < count && file < folder.count; ++i) {
      if (entries[i].record->isDirectory()) continue;
      const std::size_t index = file++;
      if (!toRead[i]) continue;
      // A wide folder's files not placed yet get their jobs marked when they are placed.
      if (!folder.readAhead.empty()) folder.readAhead[index] = true;
      if (index >= folder.placed || index + folder.slots < folder.placed) continue;
      Job& job = folder.job(index);
      if (!job.readAhead) {
        job.readAhead = true;
        more = true;
      }
    }
    // The search for work starts at the walk's place again.
    if (more) folder.noneClaimableBefore = 0;
  });
}

void DigestAhead::hintFilesAhead(Folder& folder, std::size_t next) {
  hints_.hintAhead(folder.root, chain_.enteredPath(folder), next, folder.count, folder.hinted,
                   [&folder](std::size_t i) -> const ElementRecord* {
                     const Job& job = folder.job(i);
                     return job.readAhead ? job.record : nullptr;
                   });
}

void DigestAhead::beginFolderAhead(std::size_t parentDepth, std::u16string_view root,
                                   std::u16string_view relative,
                                   const std::vector<ListedFile>& files) {
  std::size_t units = 0;
  for (const ListedFile& file : files) units += file.name.size();
  // The jobs place their names with 32 bits; a folder with more left to the walk alone.
  if (units > UINT32_MAX) return;
  auto folder = newFolder(files.size());
  folder->root.assign(root);
  folder->path.assign(relative);
  folder->serial = newSerial();
  folder->names.reserve(units);
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Job& job = placeFile(folder->jobs[i], files[i].length, bytes);
    job.nameStart = static_cast<std::uint32_t>(folder->names.size());
    job.readAhead = files[i].readAhead;
    folder->names.append(files[i].name);
  }
  // The first files of a folder the walk reaches later are hinted now: the workers may read
  // them before the walk gets there.
  const std::size_t hinted = std::min(files.size(), ReadAheadHints::kDistance);
  for (std::size_t i = 0; i < hinted; ++i) {
    if (files[i].readAhead)
      hintsAhead_.consider(root, relative, files[i].name, files[i].length, files[i].system);
  }
  folder->hinted = hinted;  // the walk's hints go on from there
  chain_.announceAhead(std::move(folder), parentDepth);
}

std::size_t DigestAhead::windowEnd(const Folder& folder, std::size_t from) const {
  const std::size_t last = std::min(folder.count, from + lookahead_);
  if (from >= last) return last;
  // The first job after `from` that would take the window past kBytesAhead ends it.
  const std::uint64_t base = folder.job(from).endOffset - folder.job(from).length;
  std::size_t low = from + 1;
  std::size_t high = last;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (folder.job(middle).endOffset - base <= kBytesAhead) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void DigestAhead::endFolder() {
  chain_.leaveFolder();
}

bool DigestAhead::batchable(const Job& job) const {
  return batchLanes_ > 1 && job.length <= kBatchFileLimit;
}

void DigestAhead::extendBatch(Folder& folder, std::size_t from, std::size_t end,
                              Batch& batch) const {
  for (std::size_t i = from; i < end && batch.count < batchLanes_; ++i) {
    Job& job = folder.job(i);
    if (batchable(job) && claimAhead(job)) batch.jobs[batch.count++] = &job;
  }
}

bool DigestAhead::claimFirst(Folder& folder, std::size_t from, Batch& batch,
                             Claimable which) const {
  const std::size_t end = windowEnd(folder, folder.cursor.load());
  // Jobs leave the pending state for good, so the jobs passed here need no second look; nor
  // do those before the walk's place (`from`, the folder's cursor), which it took or dropped.
  // Without the second, a window of files the walk reads itself was looked through again at
  // every search for work.
  std::size_t& skip = folder.noneClaimableBefore;
  skip = std::max(skip, from);
  for (std::size_t i = skip; i < end; ++i) {
    Job& job = folder.job(i);
    if (i == skip && (!job.readAhead || job.state.load() != AheadJob::kPending)) {
      ++skip;
      continue;
    }
    if (which == Claimable::kSmall && !batchable(job)) continue;
    if (which == Claimable::kQuick && job.length >= kHelpReadBytes) continue;
    if (claimAhead(job)) {
      batch.jobs[0] = &job;
      batch.count = 1;
      if (batchable(job)) extendBatch(folder, i + 1, end, batch);
      return true;
    }
  }
  return false;
}

platform::File DigestAhead::openFile(Tools& tools, const Folder& folder, const Job& job) {
  std::u16string& path = *tools.path;
  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file;
  try {
    const std::u16string_view name = nameOf(folder, job);
    chain_.withPath(folder, [&](std::u16string_view relative) {
      formatElementPath(path, folder.root, relative, name);
    });
    file = tools.folderFiles->open(path, path.size() - name.size(), folder.serial, error);
  } catch (const std::bad_alloc&) {
    error = platform::kErrorOutOfMemory;
  }
  if (!file.isOpen() && platform::isShortOfResources(error)) tools.shortOfResources = true;
  return file;
}

void DigestAhead::publish(Folder& folder, Job& job, bool ok, bool counted) {
  job.ok = ok;
  job.finish();
  if (counted) chain_.finished(folder, 1);
}

void DigestAhead::publishNotOpened(Folder& folder, Job& job, bool counted, const Tools& tools) {
  job.leftToWalk = tools.shortOfResources;
  publish(folder, job, false, counted);
}

// Feeds small files to the md5 lanes: the jobs of the batch it was given, then, while more
// may be taken, further small files claimed from the chain. Each file is read whole when a
// lane asks for it, into that lane's buffer, and its result is published when its lane ends.
class DigestAhead::LaneFeed final : public Md5MessageSource {
 public:
  LaneFeed(DigestAhead& owner, Tools& tools, const Job* awaited)
      : owner_(owner), tools_(tools), awaited_(awaited) {
    for (std::size_t lane = 0; lane < owner.batchLanes_; ++lane) {
      slots_[lane].bytes = tools.laneBuffers + lane * kLaneBufferSize;
      free_[freeCount_++] = &slots_[lane];
    }
  }

  void add(Folder& folder, const Batch& batch, bool counted) {
    for (std::size_t i = 0; i < batch.count; ++i)
      queue_[queued_++] = {&folder, batch.jobs[i], counted};
  }

  bool next(Md5Message& message, void*& tag) override {
    for (;;) {
      if (taken_ == queued_ && !refill()) return false;
      // After an interruption the files not read yet fail at once; what is in the lanes ends
      // within a few blocks.
      if (platform::interruptionRequested()) {
        for (; taken_ < queued_; ++taken_)
          owner_.publish(*queue_[taken_].folder, *queue_[taken_].job, false,
                         queue_[taken_].counted);
        return false;
      }
      const Entry entry = queue_[taken_++];
      platform::File file = owner_.openFile(tools_, *entry.folder, *entry.job);
      if (!file.isOpen()) {
        owner_.publishNotOpened(*entry.folder, *entry.job, entry.counted, tools_);
        continue;
      }
      Slot* slot = free_[--freeCount_];
      if (!readListedBytes(file, {0, entry.job->length, true, false}, slot->bytes, kLaneBufferSize,
                           nullptr)) {
        free_[freeCount_++] = slot;
        owner_.publish(*entry.folder, *entry.job, false, entry.counted);
        continue;
      }
      slot->entry = entry;
      message = {slot->bytes, entry.job->length};
      tag = slot;
      return true;
    }
  }

  void done(void* tag, const std::uint32_t digest[4]) override {
    Slot* slot = static_cast<Slot*>(tag);
    Job& job = *slot->entry.job;
    std::copy(digest, digest + 4, owner_.checksumOf(*slot->entry.folder, job));
    owner_.publish(*slot->entry.folder, job, true, slot->entry.counted);
    free_[freeCount_++] = slot;
  }

 private:
  struct Entry {
    Folder* folder = nullptr;
    Job* job = nullptr;
    bool counted = false;
  };
  struct Slot {
    unsigned char* bytes = nullptr;
    Entry entry;
  };

  // More small files once the queue is empty: not once the job the thread waits for is done.
  bool refill() {
    if (awaited_ != nullptr && awaited_->isDone()) return false;
    // A thread that could not open a file takes no more.
    if (tools_.shortOfResources) return false;
    Batch batch;
    Folder* folder = nullptr;
    if (!owner_.chain_.tryClaim(owner_.claimIn(batch, Claimable::kSmall), folder)) return false;
    queued_ = taken_ = 0;
    add(*folder, batch, true);
    return true;
  }

  DigestAhead& owner_;
  Tools& tools_;
  const Job* awaited_;
  Entry queue_[16];
  std::size_t queued_ = 0;
  std::size_t taken_ = 0;
  Slot slots_[16];
  Slot* free_[16];
  std::size_t freeCount_ = 0;
};

void DigestAhead::compute(Folder& folder, const Batch& batch, bool counted, Tools& tools,
                          const Job* awaited) {
  if (batch.count == 1 && !batchable(*batch.jobs[0])) {
    Job& job = *batch.jobs[0];
    platform::File file = openFile(tools, folder, job);
    if (!file.isOpen()) {
      publishNotOpened(folder, job, counted, tools);
      return;
    }
    publish(folder, job,
            digestOpenFile(*tools.engine, tools.buffer, tools.bufferSize, file, job.length,
                           checksumOf(folder, job)),
            counted);
    return;
  }
  LaneFeed feed(*this, tools, awaited);
  feed.add(folder, batch, counted);
  md5Stream(feed);
}

void DigestAhead::work() {
  std::unique_ptr<DigestEngine> engine;
  std::unique_ptr<unsigned char[]> buffer;
  std::unique_ptr<unsigned char[]> laneBuffers;
  try {
    engine = makeDigestEngine(type_);
    buffer = std::make_unique_for_overwrite<unsigned char[]>(kDigestBufferSize);
    if (batchLanes_ > 1)
      laneBuffers = std::make_unique_for_overwrite<unsigned char[]>(batchLanes_ * kLaneBufferSize);
  } catch (const std::bad_alloc&) {
    return;  // no memory to work with: the other threads and the walk do the work
  }
  std::u16string path;
  platform::FolderFiles folderFiles;
  Tools tools{engine.get(),      buffer.get(), kDigestBufferSize,
              laneBuffers.get(), &path,        &folderFiles};
  // A worker that ran short of descriptors or memory stops: the walk opens the file again
  // itself, and there is one thread less holding descriptors and buffers.
  while (!tools.shortOfResources) {
    Folder* folder = nullptr;
    Batch batch;
    if (!chain_.waitForWork(claimIn(batch), folder)) return;
    compute(*folder, batch, true, tools, nullptr);
  }
}

DigestAhead::Outcome DigestAhead::take(const ElementRecord& record, std::uint32_t* checksum,
                                       FileDigestContext& context) {
  Chain::Taken taken = chain_.take(jobOf(record));
  if (!taken) taken = takeBeyondPlaced(record);
  if (!taken) return Outcome::kNotAnnounced;
  Folder& folder = *taken.folder;
  // A wide folder's ring is placed anew each time the walk passed half of it.
  if (folder.placed < folder.count && folder.placed < taken.index + folder.slots / 2)
    placeFilesFrom(folder, taken.index);
  Job& job = taken.job();
  // The window moved on by one file. Idle workers are woken when that brings a large file,
  // or every half a set of lanes for small ones: waking them for each small file costs more
  // than the file.
  if (!batchable(job) || taken.index % std::max<std::size_t>(1, batchLanes_ / 2) == 0)
    chain_.wakeIdleWorkers();
  hintFilesAhead(folder, taken.index + 1);
  // Batches claimed on this thread go through the walk's own engine and buffers.
  Tools tools{context.engine_.get(),
              context.buffer_.get(),
              context.bufferSize_,
              walkLaneBuffers_.get(),
              &walkPath_,
              &walkFolderFiles_};
  chain_.waitUntilDone(job, [&] {
    Batch batch;
    if (job.claim()) {
      batch.jobs[0] = &job;
      batch.count = 1;
      if (batchable(job))
        extendBatch(folder, taken.index + 1, windowEnd(folder, taken.index), batch);
      compute(folder, batch, false, tools, &job);
      return true;
    }
    // A worker is reading this file: this thread reads later ones meanwhile rather than wait,
    // in this folder or in the folders that come after it.
    Folder* other = nullptr;
    if (!chain_.tryClaim(claimIn(batch, Claimable::kQuick), other)) return false;
    compute(*other, batch, true, tools, &job);
    return true;
  });
  if (job.leftToWalk) return Outcome::kNotAnnounced;
  if (!job.ok) return Outcome::kFailed;
  const std::uint32_t* computed = checksumOf(folder, job);
  std::fill(std::copy(computed, computed + checksumSlotWords_, checksum), checksum + kChecksumWords,
            0);
  return Outcome::kDigested;
}

}  // namespace Tallyroot
