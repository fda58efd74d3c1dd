// The MD5 engine of the checksum type md5. Its compression function, start values and length
// field are those of RFC 1321. Its final step differs for inputs whose length leaves 56 when
// divided by 64: there the end marker is left out and the length directly completes the last
// data block. Stored checksum lists hold values made that way, so the difference is kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tallyroot {

class CHashMD5 {
 public:
  static constexpr std::size_t kDigestWords = 4;
  // A, B, C, D of RFC 1321.
  static constexpr std::uint32_t kStartState[kDigestWords] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu,
                                                              0x10325476u};

  CHashMD5();  // ready for a message, as after reset()
  virtual ~CHashMD5();

  // Starts a new message: the start values, nothing fed.
  void reset();
  // Carries on a message whose first `bytesFed` bytes, a whole number of blocks, were
  // compressed elsewhere into the chaining words `chaining` (for instance in SIMD lanes).
  void resume(const std::uint32_t chaining[kDigestWords], std::uint64_t bytesFed);
  // Feeds the bytes in order; the digest depends only on the concatenation of all calls.
  void update(const void* data, std::uint32_t length);
  // Compresses the final blocks (finalBlocks) and writes the four state words A, B, C, D as
  // the digest. The engine is not fed again until reset().
  void finish(std::uint32_t digest[kDigestWords]);

  // The final step, for every engine that makes the last blocks of a message itself. The end
  // marker (0x80 and zeros) brings the byte count to 56 modulo 64 and is left out when it
  // already is (RFC 1321 would add a whole block there; stored checksums depend on this); the
  // bit length follows. endMarkerLength is the marker's length for a message of `length`
  // bytes, finalBlockCount the number of final blocks (1 or 2), and finalBlocks writes them
  // from the message's last `length % 64` bytes at `lastBytes` and returns their number.
  static std::uint32_t endMarkerLength(std::uint64_t length);
  static std::size_t finalBlockCount(std::uint64_t length);
  static std::size_t finalBlocks(const unsigned char* lastBytes, std::uint64_t length,
                                 unsigned char blocks[128]);

  // The compression function alone: compresses `count` consecutive 64-byte blocks into the
  // chaining words, for callers that make the final blocks of a message themselves.
  static void compressBlocks(std::uint32_t chaining[kDigestWords], const unsigned char* blocks,
                             std::size_t count);

 private:
  std::uint64_t count_ = 0;            // bytes fed; the bit length during finish
  std::uint32_t state_[kDigestWords];  // the chaining state, and the digest after finish
  std::uint32_t blockUsed_ = 0;        // bytes waiting in block_, 0 to 63
  unsigned char block_[64];            // the partial input block
};

}  // namespace Tallyroot
