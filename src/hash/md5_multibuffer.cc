// The lane paths are compiled for their instruction sets through function attributes only, so
// the file needs no special compiler flags, and chosen at run time. They keep their working
// data (the transposed message words and the saved chaining values) in memory the caller
// provides and use unaligned loads and stores throughout: nothing depends on a stack aligned
// to 32 or 64 bytes, which the Windows x86-64 calling convention does not give.
#include "hash/md5_multibuffer.h"

#include <algorithm>
#include <cstring>

#include "hash/cpu_features.h"
#include "hash/md5.h"
#include "hash/md5_steps.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Tallyroot {
namespace {

constexpr unsigned kMaxLanes = 16;

// What a lane path works on: `lanes` lanes in lockstep. state holds four rows of one word per
// lane (A of every lane, then B, C, D); blocks[l] is lane l's next block and steps[l] how far
// its pointer moves per block (64, or 0 for an idle lane, which rehashes one block whose
// result nobody reads); scratch holds 20 rows of one word per lane for the lane path's own use.
struct LaneWork {
  std::uint32_t* state;
  const unsigned char** blocks;
  const std::size_t* steps;
  std::uint32_t* scratch;
};

using CompressLanes = void (*)(const LaneWork& work, std::size_t blocks);

#if defined(__x86_64__)

#define TALLYROOT_AVX2_TARGET __attribute__((target("avx2")))
#define TALLYROOT_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512bw")))

TALLYROOT_AVX2_TARGET inline __m256i loadRow(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

TALLYROOT_AVX2_TARGET inline void storeRow(void* p, __m256i value) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), value);
}

TALLYROOT_AVX512_TARGET inline __m512i loadRow512(const void* p) {
  return _mm512_loadu_si512(p);
}

TALLYROOT_AVX512_TARGET inline void storeRow512(void* p, __m512i value) {
  _mm512_storeu_si512(p, value);
}

// Eight rows of eight words, one row per lane, into eight rows of one word per lane, stored at
// out, out + rowStride, ...
TALLYROOT_AVX2_TARGET inline void transpose8(const unsigned char* const* rows, std::size_t offset,
                                             std::uint32_t* out, std::size_t rowStride) {
  const __m256i r0 = loadRow(rows[0] + offset), r1 = loadRow(rows[1] + offset);
  const __m256i r2 = loadRow(rows[2] + offset), r3 = loadRow(rows[3] + offset);
  const __m256i r4 = loadRow(rows[4] + offset), r5 = loadRow(rows[5] + offset);
  const __m256i r6 = loadRow(rows[6] + offset), r7 = loadRow(rows[7] + offset);
  const __m256i t0 = _mm256_unpacklo_epi32(r0, r1);
  const __m256i t1 = _mm256_unpackhi_epi32(r0, r1);
  const __m256i t2 = _mm256_unpacklo_epi32(r2, r3);
  const __m256i t3 = _mm256_unpackhi_epi32(r2, r3);
  const __m256i t4 = _mm256_unpacklo_epi32(r4, r5);
  const __m256i t5 = _mm256_unpackhi_epi32(r4, r5);
  const __m256i t6 = _mm256_unpacklo_epi32(r6, r7);
  const __m256i t7 = _mm256_unpackhi_epi32(r6, r7);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
  const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
  const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
  const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
  const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
  storeRow(out + 0 * rowStride, _mm256_permute2x128_si256(u0, u4, 0x20));
  storeRow(out + 1 * rowStride, _mm256_permute2x128_si256(u1, u5, 0x20));
  storeRow(out + 2 * rowStride, _mm256_permute2x128_si256(u2, u6, 0x20));
  storeRow(out + 3 * rowStride, _mm256_permute2x128_si256(u3, u7, 0x20));
  storeRow(out + 4 * rowStride, _mm256_permute2x128_si256(u0, u4, 0x31));
  storeRow(out + 5 * rowStride, _mm256_permute2x128_si256(u1, u5, 0x31));
  storeRow(out + 6 * rowStride, _mm256_permute2x128_si256(u2, u6, 0x31));
  storeRow(out + 7 * rowStride, _mm256_permute2x128_si256(u3, u7, 0x31));
}

// Eight lanes in the 32-bit words of YMM registers.
TALLYROOT_AVX2_TARGET void compressAvx2(const LaneWork& work, std::size_t blocks) {
  constexpr std::size_t kLanes = 8;
  const unsigned char* rows[kLanes];
  for (std::size_t l = 0; l < kLanes; ++l) rows[l] = work.blocks[l];
  std::uint32_t* const words = work.scratch;
  std::uint32_t* const saved = work.scratch + 16 * kLanes;
  __m256i a = loadRow(work.state);
  __m256i b = loadRow(work.state + kLanes);
  __m256i c = loadRow(work.state + 2 * kLanes);
  __m256i d = loadRow(work.state + 3 * kLanes);
  const __m256i ones = _mm256_set1_epi32(-1);
  for (; blocks > 0; --blocks) {
    transpose8(rows, 0, words, kLanes);
    transpose8(rows, 32, words + 8 * kLanes, kLanes);
    for (std::size_t l = 0; l < kLanes; ++l) rows[l] += work.steps[l];
    storeRow(saved, a);
    storeRow(saved + kLanes, b);
    storeRow(saved + 2 * kLanes, c);
    storeRow(saved + 3 * kLanes, d);

#define TALLYROOT_AVX2_F(b, c, d) _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)))
#define TALLYROOT_AVX2_G(b, c, d) _mm256_or_si256(_mm256_and_si256(b, d), _mm256_andnot_si256(d, c))
#define TALLYROOT_AVX2_H(b, c, d) _mm256_xor_si256(_mm256_xor_si256(b, c), d)
#define TALLYROOT_AVX2_I(b, c, d) _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, ones)))
#define TALLYROOT_AVX2_STEP(f, a, b, c, d, w, k, s)                                              \
  a = _mm256_add_epi32(                                                                          \
      a, _mm256_add_epi32(loadRow(words + (w)*kLanes), _mm256_set1_epi32(static_cast<int>(k)))); \
  a = _mm256_add_epi32(a, TALLYROOT_AVX2_##f(b, c, d));                                          \
  a = _mm256_or_si256(_mm256_slli_epi32(a, s), _mm256_srli_epi32(a, 32 - (s)));                  \
  a = _mm256_add_epi32(a, b);

    TALLYROOT_MD5_STEPS(TALLYROOT_AVX2_STEP)

#undef TALLYROOT_AVX2_STEP
#undef TALLYROOT_AVX2_F
#undef TALLYROOT_AVX2_G
#undef TALLYROOT_AVX2_H
#undef TALLYROOT_AVX2_I

    a = _mm256_add_epi32(a, loadRow(saved));
    b = _mm256_add_epi32(b, loadRow(saved + kLanes));
    c = _mm256_add_epi32(c, loadRow(saved + 2 * kLanes));
    d = _mm256_add_epi32(d, loadRow(saved + 3 * kLanes));
  }
  storeRow(work.state, a);
  storeRow(work.state + kLanes, b);
  storeRow(work.state + 2 * kLanes, c);
  storeRow(work.state + 3 * kLanes, d);
}

// Sixteen lanes in the 32-bit words of ZMM registers; each function F, G, H, I is one
// ternary-logic instruction, the rotation one instruction. The rotation is written in its
// masked form with every lane selected: the unmasked intrinsic of GCC 12 starts from an
// undefined vector that -Wmaybe-uninitialized reports.
TALLYROOT_AVX512_TARGET void compressAvx512(const LaneWork& work, std::size_t blocks) {
  constexpr std::size_t kLanes = 16;
  const unsigned char* rows[kLanes];
  for (std::size_t l = 0; l < kLanes; ++l) rows[l] = work.blocks[l];
  std::uint32_t* const words = work.scratch;
  std::uint32_t* const saved = work.scratch + 16 * kLanes;
  __m512i a = loadRow512(work.state);
  __m512i b = loadRow512(work.state + kLanes);
  __m512i c = loadRow512(work.state + 2 * kLanes);
  __m512i d = loadRow512(work.state + 3 * kLanes);
  for (; blocks > 0; --blocks) {
    // Lanes 0 to 7 go to the first half of each row, lanes 8 to 15 to the second.
    transpose8(rows, 0, words, kLanes);
    transpose8(rows, 32, words + 8 * kLanes, kLanes);
    transpose8(rows + 8, 0, words + 8, kLanes);
    transpose8(rows + 8, 32, words + 8 * kLanes + 8, kLanes);
    for (std::size_t l = 0; l < kLanes; ++l) rows[l] += work.steps[l];
    storeRow512(saved, a);
    storeRow512(saved + kLanes, b);
    storeRow512(saved + 2 * kLanes, c);
    storeRow512(saved + 3 * kLanes, d);

    // Truth tables over (b, c, d): F = b ? c : d, G = d ? b : c, H = b ^ c ^ d,
    // I = c ^ (b | ~d).
#define TALLYROOT_AVX512_F(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0xCA)
#define TALLYROOT_AVX512_G(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0xE4)
#define TALLYROOT_AVX512_H(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0x96)
#define TALLYROOT_AVX512_I(b, c, d) _mm512_ternarylogic_epi32(b, c, d, 0x39)
#define TALLYROOT_AVX512_STEP(f, a, b, c, d, w, k, s)                                \
  a = _mm512_add_epi32(a, _mm512_add_epi32(loadRow512(words + (w)*kLanes),           \
                                           _mm512_set1_epi32(static_cast<int>(k)))); \
  a = _mm512_add_epi32(a, TALLYROOT_AVX512_##f(b, c, d));                            \
  a = _mm512_add_epi32(_mm512_mask_rol_epi32(a, 0xFFFF, a, s), b);

    TALLYROOT_MD5_STEPS(TALLYROOT_AVX512_STEP)

#undef TALLYROOT_AVX512_STEP
#undef TALLYROOT_AVX512_F
#undef TALLYROOT_AVX512_G
#undef TALLYROOT_AVX512_H
#undef TALLYROOT_AVX512_I

    a = _mm512_add_epi32(a, loadRow512(saved));
    b = _mm512_add_epi32(b, loadRow512(saved + kLanes));
    c = _mm512_add_epi32(c, loadRow512(saved + 2 * kLanes));
    d = _mm512_add_epi32(d, loadRow512(saved + 3 * kLanes));
  }
  storeRow512(work.state, a);
  storeRow512(work.state + kLanes, b);
  storeRow512(work.state + 2 * kLanes, c);
  storeRow512(work.state + 3 * kLanes, d);
}

#undef TALLYROOT_AVX2_TARGET
#undef TALLYROOT_AVX512_TARGET

bool detect(Md5Lanes lanes) {
  const CpuFeatures& cpu = cpuFeatures();
  switch (lanes) {
    case Md5Lanes::kScalar:
      return true;
    case Md5Lanes::kAvx2:
      return cpu.avx2;
    case Md5Lanes::kAvx512:
      return cpu.avx512f && cpu.avx512bw;
  }
  return false;
}

CompressLanes compressFor(Md5Lanes lanes) {
  return lanes == Md5Lanes::kAvx512 ? compressAvx512 : compressAvx2;
}

#else  // not x86-64: only the scalar engine

bool detect(Md5Lanes lanes) {
  return lanes == Md5Lanes::kScalar;
}

CompressLanes compressFor(Md5Lanes) {
  return nullptr;
}

#endif

// One message as a lane sees it: its whole 64-byte blocks straight from the message, then
// one or two blocks made here of its last bytes, the end marker and the bit length.
struct Lane {
  bool busy = false;
  Md5Message message;
  void* tag = nullptr;
  const unsigned char* next = nullptr;  // the next block of the current run of blocks
  std::size_t blocksLeft = 0;           // blocks left in that run
  bool inTail = false;
  unsigned char tail[128];
};

// The final blocks of a lane's message: its last bytes, the end marker and the bit length.
std::size_t makeTail(const Md5Message& message, unsigned char tail[128]) {
  const auto* data = static_cast<const unsigned char*>(message.data);
  return CHashMD5::finalBlocks(data + (message.length - message.length % 64), message.length, tail);
}

std::size_t tailBlocksOf(const Md5Message& message) {
  return CHashMD5::finalBlockCount(message.length);
}

void digestOne(const Md5Message& message, std::uint32_t digest[4]) {
  CHashMD5 engine;
  const auto* data = static_cast<const unsigned char*>(message.data);
  std::uint64_t left = message.length;
  while (left > 0) {
    const std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 1u << 30));
    engine.update(data, piece);
    data += piece;
    left -= piece;
  }
  engine.finish(digest);
}

// Keeps every lane fed: the lane path runs as many blocks at once as the shortest run of
// blocks among the busy lanes has, then the lanes whose runs ended move on to their tail,
// hand in their digest and take the next message.
void hashInLanes(Md5MessageSource& source, unsigned lanes, CompressLanes compress) {
  static constexpr unsigned char idleBlock[64] = {};
  std::uint32_t state[4 * kMaxLanes];
  std::uint32_t scratch[20 * kMaxLanes];
  const unsigned char* blocks[kMaxLanes];
  std::size_t steps[kMaxLanes];
  Lane lane[kMaxLanes];
  const LaneWork work{state, blocks, steps, scratch};
  bool noneNow = false;  // the source had no message the last time it was asked

  const auto start = [&](unsigned l) {
    Lane& it = lane[l];
    it.busy = source.next(it.message, it.tag);
    noneNow = !it.busy;
    if (!it.busy) return;
    it.next = static_cast<const unsigned char*>(it.message.data);
    it.blocksLeft = static_cast<std::size_t>(it.message.length / 64);
    it.inTail = false;
    for (int word = 0; word < 4; ++word) state[word * lanes + l] = CHashMD5::kStartState[word];
  };
  for (unsigned l = 0; l < lanes; ++l) start(l);

  // While the source has no message to start, lanes fall idle one by one while the longest
  // message still runs. A step of all lanes costs about as much as one and a half blocks on the
  // one-message engine, so when the blocks left in all lanes together are fewer than that
  // many times the blocks of the longest, the engine finishes each message from its lane's
  // state instead.
  const auto finishOneByOne = [&] {
    std::size_t total = 0;
    std::size_t longest = 0;
    for (unsigned l = 0; l < lanes; ++l) {
      const Lane& it = lane[l];
      if (!it.busy) continue;
      const std::size_t left = it.blocksLeft + (it.inTail ? 0 : tailBlocksOf(it.message));
      total += left;
      longest = std::max(longest, left);
    }
    if (2 * total >= 3 * longest) return false;
    for (unsigned l = 0; l < lanes; ++l) {
      Lane& it = lane[l];
      if (!it.busy) continue;
      std::uint32_t chaining[4];
      for (int word = 0; word < 4; ++word) chaining[word] = state[word * lanes + l];
      CHashMD5::compressBlocks(chaining, it.next, it.blocksLeft);
      if (!it.inTail) CHashMD5::compressBlocks(chaining, it.tail, makeTail(it.message, it.tail));
      source.done(it.tag, chaining);
    }
    return true;
  };

  for (;;) {
    std::size_t run = static_cast<std::size_t>(-1);
    for (unsigned l = 0; l < lanes; ++l) {
      Lane& it = lane[l];
      // An idle lane asks again once an earlier lane was given a message: there are some again.
      if (!it.busy && !noneNow) start(l);
      while (it.busy && it.blocksLeft == 0) {
        if (!it.inTail) {
          it.blocksLeft = makeTail(it.message, it.tail);
          it.next = it.tail;
          it.inTail = true;
        } else {
          std::uint32_t digest[4];
          for (int word = 0; word < 4; ++word) digest[word] = state[word * lanes + l];
          source.done(it.tag, digest);
          start(l);
        }
      }
      if (!it.busy) {
        blocks[l] = idleBlock;
        steps[l] = 0;
      } else {
        blocks[l] = it.next;
        steps[l] = 64;
        run = std::min(run, it.blocksLeft);
      }
    }
    if (run == static_cast<std::size_t>(-1)) return;  // every lane idle: all done
    if (noneNow && finishOneByOne()) return;
    compress(work, run);
    for (unsigned l = 0; l < lanes; ++l) {
      if (!lane[l].busy) continue;
      lane[l].next += 64 * run;
      lane[l].blocksLeft -= run;
    }
  }
}

// The messages of an array, each digest into its place.
class ArraySource : public Md5MessageSource {
 public:
  ArraySource(const Md5Message* messages, std::size_t count, std::uint32_t (*digests)[4])
      : messages_(messages), count_(count), digests_(digests) {}
  bool next(Md5Message& message, void*& tag) override {
    if (next_ == count_) return false;
    message = messages_[next_];
    tag = digests_[next_++];
    return true;
  }
  void done(void* tag, const std::uint32_t digest[4]) override {
    std::copy(digest, digest + 4, static_cast<std::uint32_t*>(tag));
  }

 private:
  const Md5Message* messages_;
  std::size_t count_;
  std::uint32_t (*digests_)[4];
  std::size_t next_ = 0;
};

}  // namespace

bool md5LanesAvailable(Md5Lanes lanes) {
  static const bool avx2 = detect(Md5Lanes::kAvx2);
  static const bool avx512 = detect(Md5Lanes::kAvx512);
  switch (lanes) {
    case Md5Lanes::kScalar:
      return true;
    case Md5Lanes::kAvx2:
      return avx2;
    case Md5Lanes::kAvx512:
      return avx512;
  }
  return false;
}

Md5Lanes bestMd5Lanes() {
  if (md5LanesAvailable(Md5Lanes::kAvx512)) return Md5Lanes::kAvx512;
  if (md5LanesAvailable(Md5Lanes::kAvx2)) return Md5Lanes::kAvx2;
  return Md5Lanes::kScalar;
}

void md5Stream(Md5MessageSource& source, Md5Lanes lanes) {
  if (!md5LanesAvailable(lanes)) lanes = bestMd5Lanes();
  if (lanes == Md5Lanes::kScalar) {
    Md5Message message;
    void* tag = nullptr;
    while (source.next(message, tag)) {
      std::uint32_t digest[4];
      digestOne(message, digest);
      source.done(tag, digest);
    }
    return;
  }
  hashInLanes(source, static_cast<unsigned>(lanes), compressFor(lanes));
}

void md5Messages(const Md5Message* messages, std::size_t count, std::uint32_t (*digests)[4],
                 Md5Lanes lanes) {
  if (!md5LanesAvailable(lanes)) lanes = bestMd5Lanes();
  // A single message gains nothing from lanes that would stay idle.
  if (lanes == Md5Lanes::kScalar || count < 2) {
    for (std::size_t i = 0; i < count; ++i) digestOne(messages[i], digests[i]);
    return;
  }
  ArraySource source(messages, count, digests);
  hashInLanes(source, static_cast<unsigned>(lanes), compressFor(lanes));
}

}  // namespace Tallyroot
