#include "hash/md5.h"

#include "hash/md5_steps.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace Tallyroot {

namespace {

// Message word i of a block, little-endian whatever the host's byte order. Loading each word
// where it is used lets the compiler take it straight from the input as a memory operand.
inline std::uint32_t word(const unsigned char* block, int i) {
  std::uint32_t w;
  std::memcpy(&w, block + 4 * i, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    w = ((w & 0x000000FFu) << 24) | ((w & 0x0000FF00u) << 8) | ((w & 0x00FF0000u) >> 8) |
        ((w & 0xFF000000u) >> 24);
  }
  return w;
}

// The four rounds' steps. MD5 is one long dependency chain through b, so each step first adds
// everything that does not depend on b (message word, constant, and in rounds 2 and 4 the part
// of the function that needs only c and d) and only then the b-dependent part.
//   F(b,c,d) = (b AND c) OR (NOT b AND d)   written as d XOR (b AND (c XOR d))
//   G(b,c,d) = (b AND d) OR (c AND NOT d)   two disjoint halves, so OR equals +
//   H(b,c,d) = b XOR c XOR d
//   I(b,c,d) = c XOR (b OR NOT d)
#define TALLYROOT_MD5_F(a, b, c, d, m, k, s) \
  a += (m) + (k);                            \
  a += (d) ^ ((b) & ((c) ^ (d)));            \
  a = std::rotl(a, s) + (b)
#define TALLYROOT_MD5_G(a, b, c, d, m, k, s) \
  a += (m) + (k) + ((c) & ~(d));             \
  a += (b) & (d);                            \
  a = std::rotl(a, s) + (b)
#define TALLYROOT_MD5_H(a, b, c, d, m, k, s) \
  a += (m) + (k);                            \
  a += (b) ^ (c) ^ (d);                      \
  a = std::rotl(a, s) + (b)
#define TALLYROOT_MD5_I(a, b, c, d, m, k, s) \
  a += (m) + (k);                            \
  a += (c) ^ ((b) | ~(d));                   \
  a = std::rotl(a, s) + (b)

// Compresses `blocks` consecutive 64-byte blocks into the state; the chaining words stay in
// registers from one block to the next.
void compress(std::uint32_t state[4], const unsigned char* data, std::size_t blocks) {
  std::uint32_t a = state[0];
  std::uint32_t b = state[1];
  std::uint32_t c = state[2];
  std::uint32_t d = state[3];
  for (; blocks > 0; --blocks, data += 64) {
    const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
    const unsigned char* x = data;

#define TALLYROOT_MD5_STEP(f, a, b, c, d, m, k, s) TALLYROOT_MD5_##f(a, b, c, d, word(x, m), k, s);
    TALLYROOT_MD5_STEPS(TALLYROOT_MD5_STEP)
#undef TALLYROOT_MD5_STEP

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef TALLYROOT_MD5_F
#undef TALLYROOT_MD5_G
#undef TALLYROOT_MD5_H
#undef TALLYROOT_MD5_I

}  // namespace

CHashMD5::CHashMD5() {
  reset();
}

CHashMD5::~CHashMD5() = default;

void CHashMD5::reset() {
  resume(kStartState, 0);
}

void CHashMD5::resume(const std::uint32_t chaining[kDigestWords], std::uint64_t bytesFed) {
  std::memcpy(state_, chaining, sizeof state_);
  count_ = bytesFed;
  blockUsed_ = 0;
}

void CHashMD5::compressBlocks(std::uint32_t chaining[kDigestWords], const unsigned char* blocks,
                              std::size_t count) {
  compress(chaining, blocks, count);
}

void CHashMD5::update(const void* data, std::uint32_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint32_t i = 0;
  // Complete the waiting partial block first.
  if (blockUsed_ != 0 && std::uint64_t{blockUsed_} + length >= 64) {
    i = 64 - blockUsed_;
    std::memcpy(block_ + blockUsed_, bytes, i);
    compress(state_, block_, 1);
    blockUsed_ = 0;
  }
  // Whole blocks are compressed straight from the input; copying them into block_ first gives
  // the same state.
  const std::uint32_t wholeBlocks = (length - i) / 64;
  if (blockUsed_ == 0 && wholeBlocks > 0) {
    compress(state_, bytes + i, wholeBlocks);
    i += wholeBlocks * 64;
  }
  // The rest waits for the next call or for finish.
  if (i != length) {
    std::memcpy(block_ + blockUsed_, bytes + i, length - i);
    blockUsed_ += length - i;
  }
  count_ += length;
}

std::uint32_t CHashMD5::endMarkerLength(std::uint64_t length) {
  return (0xFFFFFFF8u - static_cast<std::uint32_t>(length)) & 63u;
}

std::size_t CHashMD5::finalBlockCount(std::uint64_t length) {
  return (static_cast<std::size_t>(length % 64) + endMarkerLength(length) + 8) / 64;
}

std::size_t CHashMD5::finalBlocks(const unsigned char* lastBytes, std::uint64_t length,
                                  unsigned char blocks[128]) {
  const std::size_t rest = static_cast<std::size_t>(length % 64);
  const std::uint32_t marker = endMarkerLength(length);
  const std::size_t total = rest + marker + 8;
  std::memset(blocks, 0, total);
  if (rest > 0) std::memcpy(blocks, lastBytes, rest);
  if (marker > 0) blocks[rest] = 0x80;
  const std::uint64_t bits = length * 8;
  for (int i = 0; i < 8; ++i)
    blocks[rest + marker + i] = static_cast<unsigned char>(bits >> (8 * i));
  return total / 64;
}

void CHashMD5::finish(std::uint32_t digest[kDigestWords]) {
  // The bytes waiting in block_ are the message's last count_ % 64 bytes.
  unsigned char blocks[128];
  compress(state_, blocks, finalBlocks(block_, count_, blocks));
  std::memcpy(digest, state_, sizeof state_);
}

}  // namespace Tallyroot
