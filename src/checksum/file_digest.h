// The checksum of one file for the types that read file contents (crc, md5 and sha256). Files are
// read through a buffer made once per run; with several cores, workers read and hash the
// files of a listed folder ahead of the walk, and each file's result is taken in its turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/checksum_type.h"
#include "base/element_record.h"
#include "checksum/crc32.h"

namespace Tallyroot {

class DigestAhead;

class FileDigestContext {
 public:
  FileDigestContext();
  ~FileDigestContext();

  ChecksumType type = ChecksumType::kMd5;
  std::unique_ptr<CCRC<unsigned int>> crc;
  std::uint32_t bufferSize = 0;
  std::unique_ptr<unsigned char[]> buffer;
  // Workers that digest the files of listed folders ahead of the walk; none with one core.
  std::unique_ptr<DigestAhead> ahead;
  // Bytes of the files digested so far in this run (for the summary line).
  std::uint64_t bytesRead = 0;
};

inline constexpr std::uint32_t kDigestBufferSize = 0x400000;

std::unique_ptr<FileDigestContext> createDigestContext(ChecksumType type);

// Whether the checksum type reads the file's contents (crc, md5, sha256); date and none take
// everything from the listing.
constexpr bool readsContents(ChecksumType type) {
  switch (type) {
    case ChecksumType::kCrc:
    case ChecksumType::kMd5:
    case ChecksumType::kSha256:
      return true;
    case ChecksumType::kDate:
    case ChecksumType::kNone:
      return false;
  }
  return false;
}

// Computes the checksum of the file at `fullPath` into `checksum` (crc: word 0, md5: the
// four state words, sha256: the eight digest words). False when the file cannot be opened or read,
// or when the bytes read differ from the length in `record`; `checksum` is then unchanged. Types
// that read no file return true at once.
bool digestFile(FileDigestContext& context, std::u16string_view fullPath,
                const ElementRecord& record, std::uint32_t* checksum);

// Reads and hashes one file completely with the given engine state and buffer; the shared
// step of digestFile and the workers.
bool computeDigest(ChecksumType type, CCRC<unsigned int>* crc, unsigned char* buffer,
                   std::uint32_t bufferSize, std::u16string_view fullPath,
                   std::uint64_t expectedLength, std::uint32_t* checksum);

// How many workers digest ahead: the number of cores (at most four) unless set here. Tests
// set 0 to get the one-thread run and compare it with the parallel one.
void setDigestWorkerCountForTesting(int workers);
unsigned digestWorkerCount();

}  // namespace Tallyroot
