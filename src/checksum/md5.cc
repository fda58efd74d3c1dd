#include "checksum/md5.h"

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

    TALLYROOT_MD5_F(a, b, c, d, word(x, 0), 0xd76aa478u, 7);
    TALLYROOT_MD5_F(d, a, b, c, word(x, 1), 0xe8c7b756u, 12);
    TALLYROOT_MD5_F(c, d, a, b, word(x, 2), 0x242070dbu, 17);
    TALLYROOT_MD5_F(b, c, d, a, word(x, 3), 0xc1bdceeeu, 22);
    TALLYROOT_MD5_F(a, b, c, d, word(x, 4), 0xf57c0fafu, 7);
    TALLYROOT_MD5_F(d, a, b, c, word(x, 5), 0x4787c62au, 12);
    TALLYROOT_MD5_F(c, d, a, b, word(x, 6), 0xa8304613u, 17);
    TALLYROOT_MD5_F(b, c, d, a, word(x, 7), 0xfd469501u, 22);
    TALLYROOT_MD5_F(a, b, c, d, word(x, 8), 0x698098d8u, 7);
    TALLYROOT_MD5_F(d, a, b, c, word(x, 9), 0x8b44f7afu, 12);
    TALLYROOT_MD5_F(c, d, a, b, word(x, 10), 0xffff5bb1u, 17);
    TALLYROOT_MD5_F(b, c, d, a, word(x, 11), 0x895cd7beu, 22);
    TALLYROOT_MD5_F(a, b, c, d, word(x, 12), 0x6b901122u, 7);
    TALLYROOT_MD5_F(d, a, b, c, word(x, 13), 0xfd987193u, 12);
    TALLYROOT_MD5_F(c, d, a, b, word(x, 14), 0xa679438eu, 17);
    TALLYROOT_MD5_F(b, c, d, a, word(x, 15), 0x49b40821u, 22);

    TALLYROOT_MD5_G(a, b, c, d, word(x, 1), 0xf61e2562u, 5);
    TALLYROOT_MD5_G(d, a, b, c, word(x, 6), 0xc040b340u, 9);
    TALLYROOT_MD5_G(c, d, a, b, word(x, 11), 0x265e5a51u, 14);
    TALLYROOT_MD5_G(b, c, d, a, word(x, 0), 0xe9b6c7aau, 20);
    TALLYROOT_MD5_G(a, b, c, d, word(x, 5), 0xd62f105du, 5);
    TALLYROOT_MD5_G(d, a, b, c, word(x, 10), 0x02441453u, 9);
    TALLYROOT_MD5_G(c, d, a, b, word(x, 15), 0xd8a1e681u, 14);
    TALLYROOT_MD5_G(b, c, d, a, word(x, 4), 0xe7d3fbc8u, 20);
    TALLYROOT_MD5_G(a, b, c, d, word(x, 9), 0x21e1cde6u, 5);
    TALLYROOT_MD5_G(d, a, b, c, word(x, 14), 0xc33707d6u, 9);
    TALLYROOT_MD5_G(c, d, a, b, word(x, 3), 0xf4d50d87u, 14);
    TALLYROOT_MD5_G(b, c, d, a, word(x, 8), 0x455a14edu, 20);
    TALLYROOT_MD5_G(a, b, c, d, word(x, 13), 0xa9e3e905u, 5);
    TALLYROOT_MD5_G(d, a, b, c, word(x, 2), 0xfcefa3f8u, 9);
    TALLYROOT_MD5_G(c, d, a, b, word(x, 7), 0x676f02d9u, 14);
    TALLYROOT_MD5_G(b, c, d, a, word(x, 12), 0x8d2a4c8au, 20);

    TALLYROOT_MD5_H(a, b, c, d, word(x, 5), 0xfffa3942u, 4);
    TALLYROOT_MD5_H(d, a, b, c, word(x, 8), 0x8771f681u, 11);
    TALLYROOT_MD5_H(c, d, a, b, word(x, 11), 0x6d9d6122u, 16);
    TALLYROOT_MD5_H(b, c, d, a, word(x, 14), 0xfde5380cu, 23);
    TALLYROOT_MD5_H(a, b, c, d, word(x, 1), 0xa4beea44u, 4);
    TALLYROOT_MD5_H(d, a, b, c, word(x, 4), 0x4bdecfa9u, 11);
    TALLYROOT_MD5_H(c, d, a, b, word(x, 7), 0xf6bb4b60u, 16);
    TALLYROOT_MD5_H(b, c, d, a, word(x, 10), 0xbebfbc70u, 23);
    TALLYROOT_MD5_H(a, b, c, d, word(x, 13), 0x289b7ec6u, 4);
    TALLYROOT_MD5_H(d, a, b, c, word(x, 0), 0xeaa127fau, 11);
    TALLYROOT_MD5_H(c, d, a, b, word(x, 3), 0xd4ef3085u, 16);
    TALLYROOT_MD5_H(b, c, d, a, word(x, 6), 0x04881d05u, 23);
    TALLYROOT_MD5_H(a, b, c, d, word(x, 9), 0xd9d4d039u, 4);
    TALLYROOT_MD5_H(d, a, b, c, word(x, 12), 0xe6db99e5u, 11);
    TALLYROOT_MD5_H(c, d, a, b, word(x, 15), 0x1fa27cf8u, 16);
    TALLYROOT_MD5_H(b, c, d, a, word(x, 2), 0xc4ac5665u, 23);

    TALLYROOT_MD5_I(a, b, c, d, word(x, 0), 0xf4292244u, 6);
    TALLYROOT_MD5_I(d, a, b, c, word(x, 7), 0x432aff97u, 10);
    TALLYROOT_MD5_I(c, d, a, b, word(x, 14), 0xab9423a7u, 15);
    TALLYROOT_MD5_I(b, c, d, a, word(x, 5), 0xfc93a039u, 21);
    TALLYROOT_MD5_I(a, b, c, d, word(x, 12), 0x655b59c3u, 6);
    TALLYROOT_MD5_I(d, a, b, c, word(x, 3), 0x8f0ccc92u, 10);
    TALLYROOT_MD5_I(c, d, a, b, word(x, 10), 0xffeff47du, 15);
    TALLYROOT_MD5_I(b, c, d, a, word(x, 1), 0x85845dd1u, 21);
    TALLYROOT_MD5_I(a, b, c, d, word(x, 8), 0x6fa87e4fu, 6);
    TALLYROOT_MD5_I(d, a, b, c, word(x, 15), 0xfe2ce6e0u, 10);
    TALLYROOT_MD5_I(c, d, a, b, word(x, 6), 0xa3014314u, 15);
    TALLYROOT_MD5_I(b, c, d, a, word(x, 13), 0x4e0811a1u, 21);
    TALLYROOT_MD5_I(a, b, c, d, word(x, 4), 0xf7537e82u, 6);
    TALLYROOT_MD5_I(d, a, b, c, word(x, 11), 0xbd3af235u, 10);
    TALLYROOT_MD5_I(c, d, a, b, word(x, 2), 0x2ad7d2bbu, 15);
    TALLYROOT_MD5_I(b, c, d, a, word(x, 9), 0xeb86d391u, 21);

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

void CHashMD5::finish(std::uint32_t digest[kDigestWords]) {
  // The marker brings the byte count to 56 modulo 64. When it already is 56, nothing at all is
  // added (RFC 1321 would add a whole block of padding); stored checksums depend on this.
  static constexpr unsigned char marker[64] = {0x80};
  const std::uint32_t markerLength = (0xFFFFFFF8u - static_cast<std::uint32_t>(count_)) & 63u;
  update(marker, markerLength);
  count_ = (count_ - markerLength) * 8;
  unsigned char bitLength[8];
  for (int i = 0; i < 8; ++i) bitLength[i] = static_cast<unsigned char>(count_ >> (8 * i));
  update(bitLength, sizeof bitLength);
  std::memcpy(digest, state_, sizeof state_);
}

}  // namespace Tallyroot
