// The SHA-256 compression on the SHA extensions of x86-64 processors (SHA-NI). It is compiled
// for that instruction set through function attributes only, so the file needs no special
// compiler flags, and it is chosen at run time; elsewhere the engine uses the portable code.
//
// How the instructions hold the state. SHA256RNDS2 keeps the eight working variables in two
// registers, one with A, B, E, F and one with C, D, G, H (highest lane first), and runs two
// rounds per call with the two message-plus-constant words in the low lanes of its third
// operand; a group of four rounds is two calls, the second with the upper two words moved
// down. The message schedule runs four words at a time: SHA256MSG1 adds sigma0 of the next
// words, the aligned words W[t-7] are added by hand, and SHA256MSG2 adds sigma1; a group's
// words are ready one group before they are used, which keeps the round chain busy.
#include <utility>

#include "hash/cpu_features.h"
#include "hash/sha256.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Tallyroot {

#if defined(__x86_64__)

namespace {

#define TALLYROOT_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

TALLYROOT_SHA_TARGET inline __m128i loadWords(const unsigned char* p, __m128i byteSwap) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), byteSwap);
}

TALLYROOT_SHA_TARGET inline __m128i roundConstants(int group) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * group));
}

// Rounds 4·group to 4·group+3, with the schedule work that overlaps them. `words` holds the
// message words of four consecutive groups, group g in words[g % 4].
template <int group>
TALLYROOT_SHA_TARGET inline void roundGroup(__m128i& abef, __m128i& cdgh, __m128i words[4]) {
  __m128i sum = _mm_add_epi32(words[group % 4], roundConstants(group));
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sum);
  // Complete the words of the next group: W[t-7] comes from this group and the one before.
  if constexpr (group >= 3 && group <= 14) {
    __m128i& next = words[(group + 1) % 4];
    next = _mm_add_epi32(next, _mm_alignr_epi8(words[group % 4], words[(group + 3) % 4], 4));
    next = _mm_sha256msg2_epu32(next, words[group % 4]);
  }
  sum = _mm_shuffle_epi32(sum, 0x0E);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, sum);
  // Start the words three groups ahead, from the previous group and this one.
  if constexpr (group >= 1 && group <= 12) {
    __m128i& earlier = words[(group + 3) % 4];
    earlier = _mm_sha256msg1_epu32(earlier, words[group % 4]);
  }
}

template <int... groups>
TALLYROOT_SHA_TARGET inline void allRounds(__m128i& abef, __m128i& cdgh, __m128i words[4],
                                           std::integer_sequence<int, groups...>) {
  (roundGroup<groups>(abef, cdgh, words), ...);
}

TALLYROOT_SHA_TARGET void compressBlocks(std::uint32_t state[8], const unsigned char* data,
                                         std::size_t blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

  // From H0..H3 and H4..H7 in memory order to the ABEF and CDGH lanes.
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

  for (; blocks != 0; --blocks, data += 64) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i words[4] = {loadWords(data, byteSwap), loadWords(data + 16, byteSwap),
                        loadWords(data + 32, byteSwap), loadWords(data + 48, byteSwap)};
    allRounds(abef, cdgh, words, std::make_integer_sequence<int, 16>());
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }

  // Back to memory order.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#undef TALLYROOT_SHA_TARGET

}  // namespace

void sha256CompressShaExtensions(std::uint32_t state[8], const unsigned char* data,
                                 std::size_t blocks) {
  compressBlocks(state, data, blocks);
}

bool sha256DetectShaExtensions() {
  const CpuFeatures& cpu = cpuFeatures();
  return cpu.sse41 && cpu.ssse3 && cpu.sha;
}

#else  // not x86-64: the engine stays with the portable code

void sha256CompressShaExtensions(std::uint32_t state[8], const unsigned char* data,
                                 std::size_t blocks) {
  sha256CompressPortable(state, data, blocks);
}

bool sha256DetectShaExtensions() {
  return false;
}

#endif

}  // namespace Tallyroot
