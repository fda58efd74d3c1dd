#include "checksum/file_digest.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "checksum/digest_ahead.h"
#include "checksum/listed_read.h"
#include "platform/file.h"
#include "platform/interruption.h"

namespace Tallyroot {
namespace {

std::atomic<int> workerCountOverride{-1};
std::atomic<unsigned> workerLimit{~0u};
constexpr unsigned kMaximumWorkers = 4;

// A digest of a cached file at least this long is taken in two halves at once where its engine
// joins halves (the crc), the second on a thread of its own: each thread reads its half and
// folds it while the pieces are in its own core's cache, so that reading and folding overlap,
// and the two are joined. The halves of a file that comes from the disk are read one after the
// other as before, since two places read at once would make a disk seek back and forth.
std::atomic<std::uint64_t> splitCrcBytes{64u << 20};

// Feeds the `length` bytes of the file from `offset` on to `engine`, from reset(), reading them
// at their place. The range must be there in full and, when it is `last`, the file must end
// right after it.
bool digestRange(platform::File& file, std::uint64_t offset, std::uint64_t length, bool last,
                 unsigned char* buffer, std::uint32_t bufferSize, DigestEngine& engine) {
  engine.reset();
  return readListedBytes(file, {offset, length, last, true}, buffer, bufferSize, &engine);
}

// The digest of a file of `length` bytes taken in two halves at once, left in `engine`; false
// as the one-piece digest fails.
bool digestInHalves(platform::File& file, std::uint64_t length, unsigned char* buffer,
                    std::uint32_t bufferSize, DigestEngine& engine) {
  const std::uint64_t firstLength = length / 2;
  const std::uint64_t secondLength = length - firstLength;
  bool secondRead = false;
  bool helperHadMemory = true;
  std::unique_ptr<DigestEngine> second;
  std::thread helper;
  try {
    helper = std::thread([&] {
      try {
        second = engine.another();
        const auto ownBuffer = std::make_unique<unsigned char[]>(bufferSize);
        secondRead = digestRange(file, firstLength, secondLength, true, ownBuffer.get(), bufferSize,
                                 *second);
      } catch (const std::bad_alloc&) {
        // No engine or buffer for the second half: this thread reads the whole file.
        helperHadMemory = false;
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the whole file on this one.
    return digestRange(file, 0, length, true, buffer, bufferSize, engine);
  }
  const bool firstRead = digestRange(file, 0, firstLength, false, buffer, bufferSize, engine);
  helper.join();
  if (!helperHadMemory) return digestRange(file, 0, length, true, buffer, bufferSize, engine);
  if (!firstRead || !secondRead) return false;
  engine.joinSecondHalf(*second, secondLength);
  return true;
}

}  // namespace

void setSplitCrcBytesForTesting(std::uint64_t bytes) {
  splitCrcBytes = bytes;
}

void setDigestWorkerCountForTesting(int workers) {
  workerCountOverride = workers;
}

void limitDigestWorkers(unsigned workers) {
  workerLimit = workers;
}

unsigned digestWorkerCount() {
  const int forced = workerCountOverride;
  if (forced >= 0) return static_cast<unsigned>(forced);
  // The walk's own thread reads files too while it waits, so one worker less than cores keeps
  // every core busy; with one core the walk reads every file itself.
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores <= 1) return 0;
  const unsigned workers = cores - 1 < kMaximumWorkers ? cores - 1 : kMaximumWorkers;
  return workers < workerLimit ? workers : workerLimit.load();
}

FileDigestContext::FileDigestContext(ChecksumType type) : type_(type) {
  if (readsContents(type)) {
    engine_ = makeDigestEngine(type);
    bufferSize_ = kDigestBufferSize;
    buffer_ = std::make_unique<unsigned char[]>(kDigestBufferSize);
    const unsigned workers = digestWorkerCount();
    try {
      if (workers > 0) {
        ownedAhead_ = std::make_unique<DigestAhead>(type, workers);
        ahead_ = ownedAhead_.get();
      }
    } catch (const std::bad_alloc&) {
      // Reading ahead is worth its memory only when there is memory to spare: without it
      // the walk reads every file itself, with the same results.
    }
  }
}

FileDigestContext::~FileDigestContext() = default;

std::unique_ptr<DigestAhead> FileDigestContext::handOverAhead() {
  return std::move(ownedAhead_);
}

std::unique_ptr<FileDigestContext> createDigestContext(ChecksumType type) {
  return std::make_unique<FileDigestContext>(type);
}

bool computeDigest(DigestEngine& engine, unsigned char* buffer, std::uint32_t bufferSize,
                   std::u16string_view fullPath, std::uint64_t expectedLength,
                   std::uint32_t* checksum, platform::ErrorCode* openError) {
  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file =
      platform::File::openForReading(fullPath, platform::Sharing::kReadShared, error);
  if (openError != nullptr) *openError = error;
  if (!file.isOpen()) return false;
  return digestOpenFile(engine, buffer, bufferSize, file, expectedLength, checksum);
}

bool digestOpenFile(DigestEngine& engine, unsigned char* buffer, std::uint32_t bufferSize,
                    platform::File& file, std::uint64_t expectedLength, std::uint32_t* checksum) {
  if (engine.joinsHalves() && expectedLength >= splitCrcBytes.load() && digestWorkerCount() > 0 &&
      file.cachedAt(0, expectedLength) && file.cachedAt(expectedLength / 2, expectedLength / 2)) {
    if (!digestInHalves(file, expectedLength, buffer, bufferSize, engine)) return false;
  } else {
    engine.reset();
    if (!readListedBytes(file, {0, expectedLength, true, false}, buffer, bufferSize, &engine))
      return false;
  }
  engine.finish(checksum);
  return true;
}

bool digestFile(FileDigestContext& context, std::u16string_view fullPath,
                const ElementRecord& record, std::uint32_t* checksum) {
  if (!readsContents(context.type_)) return true;
  context.runError_ = platform::kErrorSuccess;
  if (record.hasNoContents()) {
    // A FIFO, a device or a link that leads nowhere has nothing to read: its checksum is all
    // zeros, the same in every run, so that an unchanged entry compares equal with its line.
    std::fill(checksum, checksum + kChecksumWords, 0u);
    return true;
  }
  DigestAhead::Outcome outcome = DigestAhead::Outcome::kNotAnnounced;
  if (context.ahead_) outcome = context.ahead_->take(record, checksum, context);
  bool digested = outcome == DigestAhead::Outcome::kDigested;
  if (outcome == DigestAhead::Outcome::kNotAnnounced) {
    const auto compute = [&](platform::ErrorCode& openError) {
      return computeDigest(*context.engine_, context.buffer_.get(), context.bufferSize_, fullPath,
                           record.size(), checksum, &openError);
    };
    platform::ErrorCode openError = platform::kErrorSuccess;
    digested = compute(openError);
    // No descriptor or memory for the open: what the read-ahead holds is let go, and the
    // file is tried once more. If that does not help, the run cannot go on.
    if (!digested && platform::isShortOfResources(openError)) {
      if (context.shedReadAhead_ && context.shedReadAhead_()) digested = compute(openError);
      if (!digested && platform::isShortOfResources(openError)) context.runError_ = openError;
    }
  }
  // Every file digested completely adds its length to the bytes read of the run.
  if (digested) context.bytesRead_ += record.size();
  return digested;
}

}  // namespace Tallyroot
