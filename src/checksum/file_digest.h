// The checksum of one file for the types that read file contents (crc and md5), through one
// read buffer that serves every file of the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "checksum/crc32.h"
#include "walk/entry_store.h"

namespace Tallyroot {

class FileDigestContext {
 public:
  char16_t type = u'm';  // 'c' crc, 'm' md5, 'd' date, 'n' none
  std::unique_ptr<CCRC<unsigned int>> crc;
  std::uint32_t bufferSize = 0;
  std::unique_ptr<unsigned char[]> buffer;
};

inline constexpr std::uint32_t kDigestBufferSize = 0x400000;

std::unique_ptr<FileDigestContext> createDigestContext(char16_t type);

// Computes the checksum of the file at `fullPath` into `checksum` (crc: word 0, md5: the
// four state words). False when the file cannot be opened or read, or when the bytes read
// differ from the length in `record`; `checksum` is then unchanged. Types that read no file
// return true at once.
bool digestFile(FileDigestContext& context, std::u16string_view fullPath,
                const ElementRecord& record, std::uint32_t* checksum);

}  // namespace Tallyroot
