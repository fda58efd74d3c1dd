#include "checksum/file_digest.h"

#include <atomic>
#include <thread>

#include "checksum/digest_ahead.h"
#include "checksum/md5.h"
#include "platform/file.h"

namespace Tallyroot {
namespace {

std::atomic<int> workerCountOverride{-1};
constexpr unsigned kMaximumWorkers = 4;

}  // namespace

void setDigestWorkerCountForTesting(int workers) {
  workerCountOverride = workers;
}

unsigned digestWorkerCount() {
  const int forced = workerCountOverride;
  if (forced >= 0) return static_cast<unsigned>(forced);
  // The walk's own thread reads files too while it waits, so one worker less than cores keeps
  // every core busy; with one core the walk reads every file itself.
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores <= 1) return 0;
  return cores - 1 < kMaximumWorkers ? cores - 1 : kMaximumWorkers;
}

FileDigestContext::FileDigestContext() = default;
FileDigestContext::~FileDigestContext() = default;

std::unique_ptr<FileDigestContext> createDigestContext(char16_t type) {
  auto context = std::make_unique<FileDigestContext>();
  context->type = type;
  if (type == u'c') context->crc = std::make_unique<CCRC<unsigned int>>();
  if (type == u'c' || type == u'm') {
    context->bufferSize = kDigestBufferSize;
    context->buffer = std::make_unique<unsigned char[]>(kDigestBufferSize);
    const unsigned workers = digestWorkerCount();
    if (workers > 0) context->ahead = std::make_unique<DigestAhead>(type, workers);
  }
  return context;
}

bool computeDigest(char16_t type, CCRC<unsigned int>* crc, unsigned char* buffer,
                   std::uint32_t bufferSize, std::u16string_view fullPath,
                   std::uint64_t expectedLength, std::uint32_t* checksum) {
  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file =
      platform::File::openForReading(fullPath, platform::Sharing::kReadShared, error);
  if (!file.isOpen()) return false;

  CHashMD5 md5;
  if (type == u'c') crc->value = 0;
  std::uint64_t total = 0;
  for (;;) {
    std::uint32_t got = 0;
    if (!file.read(buffer, bufferSize, got, error)) return false;
    if (got == 0) break;
    total += got;
    // A file that grew since it was listed fails anyway; no need to read the rest of it.
    if (total > expectedLength) return false;
    if (type == u'c') {
      crc->update(buffer, got);
    } else {
      md5.update(buffer, got);
    }
    // A read of a file that returns less than asked stops at the end of the file; when the
    // total is then the listed length, one more read would only confirm it.
    if (got < bufferSize && total == expectedLength) break;
  }
  if (total != expectedLength) return false;

  if (type == u'c') {
    checksum[0] = crc->value;
    checksum[1] = checksum[2] = checksum[3] = 0;
  } else {
    md5.finish();
    for (int i = 0; i < 4; ++i) checksum[i] = md5.state[i];
  }
  return true;
}

bool digestFile(FileDigestContext& context, std::u16string_view fullPath,
                const ElementRecord& record, std::uint32_t* checksum) {
  if (context.type != u'c' && context.type != u'm') return true;
  if (context.ahead) {
    const DigestAhead::Outcome outcome = context.ahead->take(record, checksum, context);
    if (outcome != DigestAhead::Outcome::kNotAnnounced)
      return outcome == DigestAhead::Outcome::kDigested;
  }
  return computeDigest(context.type, context.crc.get(), context.buffer.get(), context.bufferSize,
                       fullPath, record.size(), checksum);
}

}  // namespace Tallyroot
