// The MD5 engine of the checksum type md5. Its compression function, start values and length
// field are those of RFC 1321. Its final step differs for inputs whose length leaves 56 when
// divided by 64: there the end marker is left out and the length directly completes the last
// data block. Stored checksum lists hold values made that way, so the difference is kept.
#pragma once

#include <cstdint>

namespace Tallyroot {

class CHashMD5 {
 public:
  CHashMD5();  // the start values of RFC 1321
  virtual ~CHashMD5();

  // Feeds the bytes in order; the digest depends only on the concatenation of all calls.
  void update(const void* data, std::uint32_t length);
  // Appends the end marker (left out when the byte count is 56 modulo 64) and the bit length.
  // Afterwards state holds the digest; the engine is not fed again.
  void finish();

  std::uint64_t count = 0;      // bytes fed; the bit length during finish
  std::uint32_t state[4];       // A, B, C, D: the chaining state, and the digest after finish
  std::uint32_t blockUsed = 0;  // bytes waiting in block, 0 to 63
  unsigned char block[64];      // the partial input block

  // Compresses block into state.
  void transform();
};

}  // namespace Tallyroot
