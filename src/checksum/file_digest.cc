#include "checksum/file_digest.h"

#include "checksum/md5.h"
#include "platform/file.h"

namespace Tallyroot {

std::unique_ptr<FileDigestContext> createDigestContext(char16_t type) {
  auto context = std::make_unique<FileDigestContext>();
  context->type = type;
  if (type == u'c') context->crc = std::make_unique<CCRC<unsigned int>>();
  if (type == u'c' || type == u'm') {
    context->bufferSize = kDigestBufferSize;
    context->buffer = std::make_unique<unsigned char[]>(kDigestBufferSize);
  }
  return context;
}

bool digestFile(FileDigestContext& context, std::u16string_view fullPath,
                const ElementRecord& record, std::uint32_t* checksum) {
  if (context.type != u'c' && context.type != u'm') return true;
  const std::uint64_t expectedLength = record.size();

  platform::ErrorCode error = platform::kErrorSuccess;
  platform::File file =
      platform::File::openForReading(fullPath, platform::Sharing::kReadShared, error);
  if (!file.isOpen()) return false;

  CHashMD5 md5;
  if (context.type == u'c') context.crc->value = 0;
  std::uint64_t total = 0;
  bool readFailed = false;
  for (;;) {
    std::uint32_t got = 0;
    if (!file.read(context.buffer.get(), context.bufferSize, got, error)) {
      readFailed = true;
      break;
    }
    if (got == 0) break;
    total += got;
    // A file that grew since it was listed fails anyway; stop reading it early.
    if (total > expectedLength) break;
    if (context.type == u'c') {
      context.crc->update(context.buffer.get(), got);
    } else {
      md5.update(context.buffer.get(), got);
    }
  }
  file.close();
  if (readFailed || total != expectedLength) return false;

  if (context.type == u'c') {
    checksum[0] = context.crc->value;
    checksum[1] = checksum[2] = checksum[3] = 0;
  } else {
    md5.finish();
    for (int i = 0; i < 4; ++i) checksum[i] = md5.state[i];
  }
  return true;
}

}  // namespace Tallyroot
