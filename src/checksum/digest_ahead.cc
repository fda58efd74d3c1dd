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
// And so many bytes: a few large files keep every thread busy as well as many small ones do.
constexpr std::uint64_t kBytesAhead = 64 << 20;
// Files up to this length are read whole into memory and hashed side by side (md5); larger
// ones are read piecewise on the one-message engine.
constexpr std::uint64_t kBatchFileLimit = 256 * 1024;
// Memory for the files of one batch; a batch ends early when its files would not fit.
constexpr std::size_t kBatchArenaSize = 4 << 20;
// Workers read through smaller buffers than the walk's: most files are small, and the page
// cache serves large reads in pieces of this size just as well.
constexpr std::uint32_t kWorkerBufferSize = 1u << 20;

}  // namespace

DigestAhead::DigestAhead(ChecksumType type, unsigned workers)
    : type_(type),
      batchLanes_(type == ChecksumType::kMd5 ? static_cast<std::size_t>(bestMd5Lanes()) : 1),
      lookahead_(std::max(kLookahead, 3 * batchLanes_)) {
  if (batchLanes_ > 1) walkArena_ = std::make_unique<unsigned char[]>(kBatchArenaSize);
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

DigestAhead::~DigestAhead() {
  chain_.stop();
  for (std::thread& worker : workers_) worker.join();
}

bool DigestAhead::sameFiles(const Folder& folder, const ElementEntry* entries, std::size_t count,
                            const std::uint8_t* toRead) {
  std::size_t file = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ElementRecord& record = *entries[i].record;
    if (record.isDirectory()) continue;
    if (file == folder.count || !toRead[i]) return false;
    const Job& job = folder.jobs[file++];
    if (job.relative != record.pathView() || job.length != record.size()) return false;
  }
  return file == folder.count;
}

void DigestAhead::beginFolder(std::u16string_view root, std::u16string_view folderPath,
                              const ElementEntry* entries, std::size_t count,
                              const std::uint8_t* toRead) {
  std::unique_ptr<Folder> folder = chain_.adopt(folderPath);
  if (folder && (folder->root != root || !sameFiles(*folder, entries, count, toRead))) {
    chain_.discard(*folder);  // the folder changed since it was listed ahead
    folder.reset();
  }
  if (folder) {
    // Jobs running or done stay as they are; the walk now finds them by its records.
    for (std::size_t i = 0, file = 0; i < count; ++i) {
      if (!entries[i].record->isDirectory()) folder->jobs[file++].record = entries[i].record;
    }
  } else {
    std::size_t files = 0;
    for (std::size_t i = 0; i < count; ++i) files += entries[i].record->isDirectory() ? 0 : 1;
    folder = Chain::newFolder(files);
    folder->root.assign(root);
    for (std::size_t i = 0, file = 0; i < count; ++i) {
      const ElementRecord& record = *entries[i].record;
      if (record.isDirectory()) continue;
      Job& job = folder->jobs[file++];
      job.record = &record;
      job.relative = record.pathView();
      job.length = record.size();
      job.readAhead = toRead[i] != 0;
    }
  }
  chain_.enterFolder(std::move(folder));
}

void DigestAhead::beginFolderAhead(std::size_t parentDepth, std::u16string_view root,
                                   std::u16string_view folderPath,
                                   const std::vector<ListedFile>& files) {
  auto folder = Chain::newFolder(files.size());
  folder->root.assign(root);
  folder->path.assign(folderPath);
  std::size_t units = 0;
  for (const ListedFile& file : files) units += file.relative.size();
  folder->names.reserve(units);  // the jobs' views into it must not move
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t start = folder->names.size();
    folder->names.append(files[i].relative);
    folder->jobs[i].relative = std::u16string_view(folder->names).substr(start);
    folder->jobs[i].length = files[i].length;
  }
  chain_.announceAhead(std::move(folder), parentDepth);
}

std::size_t DigestAhead::windowEnd(const Folder& folder, std::size_t from) const {
  const std::size_t last = std::min(folder.count, from + lookahead_);
  std::uint64_t bytes = 0;
  std::size_t end = from;
  while (end < last && (end == from || bytes + folder.jobs[end].length <= kBytesAhead)) {
    bytes += folder.jobs[end].length;
    ++end;
  }
  return end;
}

void DigestAhead::endFolder() {
  chain_.leaveFolder();
}

bool DigestAhead::batchable(const Job& job) const {
  return batchLanes_ > 1 && job.length <= kBatchFileLimit;
}

void DigestAhead::extendBatch(Folder& folder, std::size_t from, std::size_t end,
                              Batch& batch) const {
  std::size_t used = 0;
  for (std::size_t i = 0; i < batch.count; ++i) used += batch.jobs[i]->length + 1;
  for (std::size_t i = from; i < end && batch.count < batchLanes_; ++i) {
    Job& job = folder.jobs[i];
    if (!batchable(job) || used + job.length + 1 > kBatchArenaSize) continue;
    if (!claimAhead(job)) continue;
    batch.jobs[batch.count++] = &job;
    used += job.length + 1;
  }
}

bool DigestAhead::claimFirst(Folder& folder, std::size_t from, Batch& batch) const {
  const std::size_t end = windowEnd(folder, folder.cursor.load());
  for (std::size_t i = from; i < end; ++i) {
    if (claimAhead(folder.jobs[i])) {
      batch.jobs[0] = &folder.jobs[i];
      batch.count = 1;
      if (batchable(folder.jobs[i])) extendBatch(folder, i + 1, end, batch);
      return true;
    }
  }
  return false;
}

void DigestAhead::compute(const Folder& folder, const Batch& batch, CCRC<unsigned int>* crc,
                          unsigned char* buffer, std::uint32_t bufferSize,
                          unsigned char* batchArena, std::u16string& path) {
  if (batch.count == 1 && !batchable(*batch.jobs[0])) {
    Job& job = *batch.jobs[0];
    formatFullPath(path, folder.root, job.relative);
    job.ok = computeDigest(type_, crc, buffer, bufferSize, path, job.length, job.checksum);
    job.finish();
    return;
  }
  // Read every file whole, then hash those read in one pass over the lanes.
  Md5Message messages[16];
  Job* read[16];
  std::size_t readCount = 0;
  unsigned char* place = batchArena;
  for (std::size_t i = 0; i < batch.count; ++i) {
    Job& job = *batch.jobs[i];
    formatFullPath(path, folder.root, job.relative);
    const std::uint64_t length = job.length;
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
  for (std::size_t i = 0; i < batch.count; ++i) batch.jobs[i]->finish();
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
    if (!chain_.waitForWork(claimIn(batch), folder)) return;
    compute(*folder, batch, crc.get(), buffer.get(), kWorkerBufferSize, arena.get(), path);
    chain_.finished(*folder, static_cast<unsigned>(batch.count));
  }
}

DigestAhead::Outcome DigestAhead::take(const ElementRecord& record, std::uint32_t* checksum,
                                       FileDigestContext& context) {
  const Chain::Taken taken =
      chain_.take([&record](const Job& job) { return job.record == &record; });
  if (!taken) return Outcome::kNotAnnounced;
  Folder& folder = *taken.folder;
  Job& job = taken.job();
  // Computes the batch claimed on this thread with the walk's own engine and buffer.
  const auto computeHere = [&](const Folder& in, Batch& batch) {
    compute(in, batch, context.crc_.get(), context.buffer_.get(), context.bufferSize_,
            walkArena_.get(), walkPath_);
  };
  chain_.waitUntilDone(job, [&] {
    Batch batch;
    if (job.claim()) {
      batch.jobs[0] = &job;
      batch.count = 1;
      if (batchable(job))
        extendBatch(folder, taken.index + 1, windowEnd(folder, taken.index), batch);
      computeHere(folder, batch);
      return true;
    }
    // A worker is reading this file: this thread reads a later one meanwhile rather than wait,
    // in this folder or in the folders that come after it.
    Folder* other = nullptr;
    if (!chain_.tryClaim(claimIn(batch), other)) return false;
    computeHere(*other, batch);
    chain_.finished(*other, static_cast<unsigned>(batch.count));
    return true;
  });
  if (!job.ok) return Outcome::kFailed;
  std::copy(job.checksum, job.checksum + kChecksumWords, checksum);
  return Outcome::kDigested;
}

}  // namespace Tallyroot
