/*
 * Feeds bytes through a 64-byte buffer into a compression function chosen once per engine, either
 * the SHA extensions or the portable loop, and pads the message into the final block or blocks.
 * state_, block_, blockUsed_ and count_ are shared by update() and finish(). The order of calls is
 * the constructor or reset(), any number of update() calls, then finish(); reset() must run before
 * the next message.
 */
#include "hash/sha256.h"

#include <cstring>

namespace Tallyroot {
namespace {

// The initial hash value H0..H7 that reset() copies into state_.
constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

}  // namespace

const std::uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

namespace {

// n must lie between 1 and 31, since n = 0 would shift by 32; the callers here use 2 to 25.
inline std::uint32_t rotateRight(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// Most significant byte first: bytes 01 02 03 04 give 0x01020304.
inline std::uint32_t loadBigEndian(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Detected once: the answer cannot change while the program runs.
bool extensionsAvailable() {
  static const bool available = sha256DetectShaExtensions();
  return available;
}

}  // namespace

// Expands each block's 16 words into a 64-word schedule, runs 64 rounds and adds the result back
// into state; with blocks = 0 the state stays unchanged.
void sha256CompressPortable(std::uint32_t state[8], const unsigned char* data, std::size_t blocks) {
  for (; blocks != 0; --blocks, data += 64) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) w[t] = loadBigEndian(data + 4 * t);
    for (int t = 16; t < 64; ++t) {
      const std::uint32_t s0 =
          rotateRight(w[t - 15], 7) ^ rotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const std::uint32_t s1 =
          rotateRight(w[t - 2], 17) ^ rotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
      // Each new word depends on the words at t-16, t-15, t-7 and t-2.
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
      const std::uint32_t sum1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
      const std::uint32_t choose = (e & f) ^ (~e & g);
      const std::uint32_t t1 = h + sum1 + choose + kSha256RoundConstants[t] + w[t];
      const std::uint32_t sum0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
      const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
      const std::uint32_t t2 = sum0 + majority;
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // Adding the block's start values back in is what lets one state chain from block to block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

bool Sha256::shaExtensionsAvailable() {
  return extensionsAvailable();
}

// kShaExtensions is used without checking the processor, so the caller must have checked
// shaExtensionsAvailable().
Sha256::Sha256(Path path) {
  const bool extensions =
      path == Path::kShaExtensions || (path == Path::kFastest && extensionsAvailable());
  compress_ = extensions ? sha256CompressShaExtensions : sha256CompressPortable;
  reset();
}

void Sha256::reset() {
  std::memcpy(state_, kInitialState, sizeof state_);
  count_ = 0;
  blockUsed_ = 0;
}

void Sha256::update(const void* data, std::size_t length) {
  // Nothing to add; an empty buffer may come without an address, which memcpy must not get.
  if (length == 0) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  count_ += length;
  // Tops up a partial block first. For example, with 60 bytes waiting and 10 fed, 4 complete the
  // block, it is compressed, and the other 6 start a new one.
  if (blockUsed_ != 0) {
    const std::size_t take = length < 64 - blockUsed_ ? length : 64 - blockUsed_;
    std::memcpy(block_ + blockUsed_, bytes, take);
    blockUsed_ += take;
    bytes += take;
    length -= take;
    if (blockUsed_ < 64) return;
    compress_(state_, block_, 1);
    blockUsed_ = 0;
  }
  // Whole blocks straight from the caller's buffer, without a copy.
  const std::size_t blocks = length / 64;
  if (blocks != 0) compress_(state_, bytes, blocks);
  bytes += blocks * 64;
  length -= blocks * 64;
  // Keeps the 0 to 63 bytes left over for the next call or for finish().
  std::memcpy(block_, bytes, length);
  blockUsed_ = length;
}

void Sha256::finish(std::uint32_t digest[kDigestWords]) {
  // The end marker 0x80, zeros up to 56 modulo 64, then the bit length as 64 bits big-endian.
  const std::uint64_t bits = count_ * 8;
  block_[blockUsed_++] = 0x80;
  // The marker has left no room for the 8-byte length. For example, 60 bytes waiting make
  // blockUsed_ 61, so this block is zero-filled and compressed, and the length goes into a fresh
  // block. With 55 bytes waiting, blockUsed_ reaches exactly 56 and a single block is enough.
  if (blockUsed_ > 56) {
    std::memset(block_ + blockUsed_, 0, 64 - blockUsed_);
    compress_(state_, block_, 1);
    blockUsed_ = 0;
  }
  std::memset(block_ + blockUsed_, 0, 56 - blockUsed_);
  for (int i = 0; i < 8; ++i) block_[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  compress_(state_, block_, 1);
  blockUsed_ = 0;
  std::memcpy(digest, state_, sizeof state_);
}

}  // namespace Tallyroot
