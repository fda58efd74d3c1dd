#include "checksum/file_digest.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "checksum/digest_ahead.h"
#include "hash/md5.h"
#include "hash/sha256.h"
#include "platform/file.h"
#include "platform/interruption.h"

namespace Tallyroot {
namespace {

std::atomic<int> workerCountOverride{-1};
std::atomic<unsigned> workerLimit{~0u};
constexpr unsigned kMaximumWorkers = 4;

// A crc of a cached file at least this long is taken in two halves at once, the second on a
// thread of its own: each thread reads its half and folds it while the pieces are in its own
// core's cache, so that reading and folding overlap, and the two registers are joined. The
// halves of a file that comes from the disk are read one after the other as before, since two
// places read at once would make a disk seek back and forth.
std::atomic<std::uint64_t> splitCrcBytes{64u << 20};

// Folds the `length` bytes of the file from `offset` on into `crc`, from a zero register,
// reading them at their place piece by piece. The range must be there in full and, when it is
// `last`, the file must end right after it: its last piece asks for one byte more.
bool crcOfRange(platform::File& file, std::uint64_t offset, std::uint64_t length, bool last,
                unsigned char* buffer, std::uint32_t bufferSize, CCRC<unsigned int>& crc) {
  crc.reset();
  platform::ErrorCode error = platform::kErrorSuccess;
  std::uint64_t done = 0;
  for (;;) {
    if (platform::interruptionRequested()) return false;
    const std::uint64_t left = length - done;
    if (left == 0 && !last) return true;
    const std::uint32_t ask =
        left >= bufferSize ? bufferSize : static_cast<std::uint32_t>(left) + (last ? 1u : 0u);
    std::uint32_t got = 0;
    if (!file.readAt(buffer, ask, offset + done, got, error)) return false;
    if (got > left) return false;  // the file grew since it was listed
    crc.update(buffer, got);
    done += got;
    if (done == length && got < ask) return true;  // the file ends where the listing said
    if (got == 0) return false;                    // it ends early: it shrank
  }
}

// The crc of a file of `length` bytes taken in two halves at once, left as the register of
// `crc`; false as the one-piece digest fails.
bool crcInHalves(platform::File& file, std::uint64_t length, unsigned char* buffer,
                 std::uint32_t bufferSize, CCRC<unsigned int>& crc) {
  const std::uint64_t firstLength = length / 2;
  const std::uint64_t secondLength = length - firstLength;
  bool secondRead = false;
  bool helperHadMemory = true;
  unsigned int second = 0;
  std::thread helper;
  try {
    helper = std::thread([&] {
      try {
        CCRC<unsigned int> own;
        const auto ownBuffer = std::make_unique<unsigned char[]>(bufferSize);
        secondRead =
            crcOfRange(file, firstLength, secondLength, true, ownBuffer.get(), bufferSize, own);
        second = own.value();
      } catch (const std::bad_alloc&) {
        // No engine or buffer for the second half: this thread reads the whole file.
        helperHadMemory = false;
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the whole file on this one.
    return crcOfRange(file, 0, length, true, buffer, bufferSize, crc);
  }
  const bool firstRead = crcOfRange(file, 0, firstLength, false, buffer, bufferSize, crc);
  helper.join();
  if (!helperHadMemory) return crcOfRange(file, 0, length, true, buffer, bufferSize, crc);
  if (!firstRead || !secondRead) return false;
  crc.reset(CCRC<unsigned int>::concatenated(crc.value(), second, secondLength));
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
  if (type == ChecksumType::kCrc) crc_ = std::make_unique<CCRC<unsigned int>>();
  if (readsContents(type)) {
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

bool computeDigest(ChecksumType type, CCRC<unsigned int>* crc, unsigned char* buffer,
                   std::uint32_t bufferSize, std::u16string_view fullPath,
                   std::uint64_t expectedLength, std::uint32_t* checksum,
                   platform::ErrorCode* openError) {
  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file =
      platform::File::openForReading(fullPath, platform::Sharing::kReadShared, error);
  if (openError != nullptr) *openError = error;
  if (!file.isOpen()) return false;
  return digestOpenFile(type, crc, buffer, bufferSize, file, expectedLength, checksum);
}

bool digestOpenFile(ChecksumType type, CCRC<unsigned int>* crc, unsigned char* buffer,
                    std::uint32_t bufferSize, platform::File& file, std::uint64_t expectedLength,
                    std::uint32_t* checksum) {
  CHashMD5 md5;
  Sha256 sha256;
  if (type == ChecksumType::kCrc && expectedLength >= splitCrcBytes.load() &&
      digestWorkerCount() > 0 && file.cachedAt(0, expectedLength) &&
      file.cachedAt(expectedLength / 2, expectedLength / 2)) {
    if (!crcInHalves(file, expectedLength, buffer, bufferSize, *crc)) return false;
  } else {
    platform::ErrorCode error = platform::kErrorSuccess;
    if (type == ChecksumType::kCrc) crc->reset();
    const auto hash = [&](const unsigned char* data, std::uint32_t size) {
      switch (type) {
        case ChecksumType::kCrc:
          crc->update(data, size);
          break;
        case ChecksumType::kSha256:
          sha256.update(data, size);
          break;
        case ChecksumType::kMd5:
        case ChecksumType::kDate:  // types that read no contents never come here
        case ChecksumType::kNone:
          md5.update(data, size);
          break;
      }
    };
    std::uint64_t total = 0;
    for (;;) {
      // A large file takes seconds: an interruption must not wait for its end.
      if (platform::interruptionRequested()) return false;
      std::uint32_t got = 0;
      if (!file.read(buffer, bufferSize, got, error)) return false;
      if (got == 0) break;
      total += got;
      // A file that grew since it was listed fails anyway; no need to read the rest of it.
      if (total > expectedLength) return false;
      hash(buffer, got);
      // A read of a file that returns less than asked stops at the end of the file; when the
      // total is then the listed length, one more read would only confirm it.
      if (got < bufferSize && total == expectedLength) break;
    }
    if (total != expectedLength) return false;
  }

  switch (type) {
    case ChecksumType::kCrc:
      checksum[0] = crc->value();
      checksum[1] = checksum[2] = checksum[3] = 0;
      break;
    case ChecksumType::kSha256:
      sha256.finish(checksum);
      break;
    case ChecksumType::kMd5:
    case ChecksumType::kDate:  // types that read no contents never come here
    case ChecksumType::kNone:
      md5.finish(checksum);
      break;
  }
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
      return computeDigest(context.type_, context.crc_.get(), context.buffer_.get(),
                           context.bufferSize_, fullPath, record.size(), checksum, &openError);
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
