// The carry-less multiplication path of the CRC engine, for x86-64 processors with PCLMULQDQ.
// It is compiled for that instruction set through function attributes only, so the file needs
// no special compiler flags, and it is chosen at run time; elsewhere the engine uses slicing.
//
// How the folding works. Read 16 bytes little-endian as a 128-bit number X; since the register
// is reflected, bit k of X is the coefficient of x^(127-k) of the block's polynomial. The low
// 64-bit lane H holds the degrees 64..127 (bit k of H stands for x^(63-k)), the high lane L the
// degrees 0..63. Moving X forward over D bits of later data means replacing it by
//   X·x^D = H·x^(D+64) + L·x^D   (mod P).
// A folding constant C = x^n mod P is kept in register form in the low 32 bits of a lane (bit k
// stands for x^(31-k)). The carry-less product of H and C then has bit m standing for x^(94-m),
// which read as a 128-bit block (bit m for x^(127-m)) is H·C·x^33. Hence the constants
//   for H: x^(D+31) mod P,   for L: x^(D-33) mod P,
// computed at compile time by CCRC::powerOfX from the generator 0x04C11DB7 of this CRC. The
// register is folded in by XOR into the first four bytes. What is left at the end is one 16-byte
// block with the same remainder modulo P as everything consumed; the caller runs the table over
// it from a zero register, which replaces a Barrett reduction and needs no further constants.
#include "hash/cpu_features.h"
#include "hash/crc32.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Tallyroot {

#if defined(__x86_64__)

namespace {

#define TALLYROOT_CARRYLESS_TARGET __attribute__((target("pclmul,sse4.1")))

struct FoldConstants {
  std::uint64_t forHighDegrees;  // multiplies the low lane
  std::uint64_t forLowDegrees;   // multiplies the high lane
};

constexpr FoldConstants foldOver(unsigned int bits) {
  return {CCRC<unsigned int>::powerOfX(bits + 31), CCRC<unsigned int>::powerOfX(bits - 33)};
}

// The four distances used: one block (16 bytes), two, three, and four blocks for the main loop,
// which keeps four independent accumulators to hide the multiplier's latency.
constexpr FoldConstants fold128 = foldOver(128);
constexpr FoldConstants fold256 = foldOver(256);
constexpr FoldConstants fold384 = foldOver(384);
constexpr FoldConstants fold512 = foldOver(512);
// The wide path folds four 512-bit accumulators, each four blocks side by side, over 256 bytes
// at a time, and brings them together over three, two and one 64-byte distances.
constexpr FoldConstants fold1024 = foldOver(1024);
constexpr FoldConstants fold1536 = foldOver(1536);
constexpr FoldConstants fold2048 = foldOver(2048);

// The values, for reference when reading a disassembly or porting the path.
static_assert(fold128.forHighDegrees == 0x07A0EFB3 && fold128.forLowDegrees == 0x01E0F893);
static_assert(fold256.forHighDegrees == 0x013ACE45 && fold256.forLowDegrees == 0x06C106CD);
static_assert(fold384.forHighDegrees == 0x0053531B && fold384.forLowDegrees == 0x0690908B);
static_assert(fold512.forHighDegrees == 0x07DBE810 && fold512.forLowDegrees == 0x00CC3A89);

TALLYROOT_CARRYLESS_TARGET inline __m128i constantsOf(const FoldConstants& c) {
  return _mm_set_epi64x(static_cast<long long>(c.forLowDegrees),
                        static_cast<long long>(c.forHighDegrees));
}

TALLYROOT_CARRYLESS_TARGET inline __m128i fold(__m128i x, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00),
                       _mm_clmulepi64_si128(x, constants, 0x11));
}

TALLYROOT_CARRYLESS_TARGET inline __m128i load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

TALLYROOT_CARRYLESS_TARGET std::size_t foldBlocks(unsigned int reg, const unsigned char* data,
                                                  std::size_t length, unsigned char remainder[16]) {
  if (length < 64) return 0;
  __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = load(data + 16);
  __m128i x2 = load(data + 32);
  __m128i x3 = load(data + 48);
  std::size_t consumed = 64;

  const __m128i k512 = constantsOf(fold512);
  while (length - consumed >= 64) {
    const unsigned char* p = data + consumed;
    x0 = _mm_xor_si128(fold(x0, k512), load(p));
    x1 = _mm_xor_si128(fold(x1, k512), load(p + 16));
    x2 = _mm_xor_si128(fold(x2, k512), load(p + 32));
    x3 = _mm_xor_si128(fold(x3, k512), load(p + 48));
    consumed += 64;
  }

  // Bring the three older accumulators forward to the end of the newest one.
  __m128i x = _mm_xor_si128(fold(x0, constantsOf(fold384)), fold(x1, constantsOf(fold256)));
  const __m128i k128 = constantsOf(fold128);
  x = _mm_xor_si128(x, _mm_xor_si128(fold(x2, k128), x3));
  while (length - consumed >= 16) {
    x = _mm_xor_si128(fold(x, k128), load(data + consumed));
    consumed += 16;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(remainder), x);
  return consumed;
}

#define TALLYROOT_WIDE_TARGET __attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1")))

TALLYROOT_WIDE_TARGET inline __m512i wideConstantsOf(const FoldConstants& c) {
  const auto low = static_cast<long long>(c.forLowDegrees);
  const auto high = static_cast<long long>(c.forHighDegrees);
  return _mm512_set_epi64(low, high, low, high, low, high, low, high);
}

// Folds each of the four 128-bit blocks of `x` forward, as fold() does one.
TALLYROOT_WIDE_TARGET inline __m512i foldWide(__m512i x, __m512i constants) {
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(x, constants, 0x00),
                          _mm512_clmulepi64_epi128(x, constants, 0x11));
}

TALLYROOT_WIDE_TARGET inline __m512i loadWide(const unsigned char* p) {
  return _mm512_loadu_si512(p);
}

// The same folding with 512-bit registers, for at least 256 bytes: sixteen blocks in flight.
TALLYROOT_WIDE_TARGET std::size_t foldBlocksWide(unsigned int reg, const unsigned char* data,
                                                 std::size_t length, unsigned char remainder[16]) {
  const __m512i registerBlock =
      _mm512_inserti32x4(_mm512_setzero_si512(), _mm_cvtsi32_si128(static_cast<int>(reg)), 0);
  __m512i z0 = _mm512_xor_si512(loadWide(data), registerBlock);
  __m512i z1 = loadWide(data + 64);
  __m512i z2 = loadWide(data + 128);
  __m512i z3 = loadWide(data + 192);
  std::size_t consumed = 256;

  const __m512i k2048 = wideConstantsOf(fold2048);
  while (length - consumed >= 256) {
    const unsigned char* p = data + consumed;
    z0 = _mm512_xor_si512(foldWide(z0, k2048), loadWide(p));
    z1 = _mm512_xor_si512(foldWide(z1, k2048), loadWide(p + 64));
    z2 = _mm512_xor_si512(foldWide(z2, k2048), loadWide(p + 128));
    z3 = _mm512_xor_si512(foldWide(z3, k2048), loadWide(p + 192));
    consumed += 256;
  }

  // The four accumulators forward to the last 64 bytes, then its four blocks to the last one.
  __m512i z = _mm512_xor_si512(foldWide(z0, wideConstantsOf(fold1536)),
                               foldWide(z1, wideConstantsOf(fold1024)));
  z = _mm512_xor_si512(z, _mm512_xor_si512(foldWide(z2, wideConstantsOf(fold512)), z3));
  // Through memory rather than lane extracts, which GCC 12 warns about in its own header.
  alignas(64) __m128i blocks[4];
  _mm512_store_si512(blocks, z);
  __m128i x =
      _mm_xor_si128(fold(blocks[0], constantsOf(fold384)), fold(blocks[1], constantsOf(fold256)));
  const __m128i k128 = constantsOf(fold128);
  x = _mm_xor_si128(x, _mm_xor_si128(fold(blocks[2], k128), blocks[3]));
  while (length - consumed >= 16) {
    x = _mm_xor_si128(fold(x, k128), load(data + consumed));
    consumed += 16;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(remainder), x);
  return consumed;
}

bool detectWide() {
  const CpuFeatures& cpu = cpuFeatures();
  return cpu.avx512f && cpu.avx512vl && cpu.vpclmulqdq;
}

#undef TALLYROOT_WIDE_TARGET
#undef TALLYROOT_CARRYLESS_TARGET

}  // namespace

std::size_t CCRC<unsigned int>::foldCarryless(unsigned int reg, const unsigned char* data,
                                              std::size_t length, unsigned char remainder[16],
                                              bool wide) {
  static const bool wideAvailable = detectWide();
  if (wide && wideAvailable && length >= 256) return foldBlocksWide(reg, data, length, remainder);
  return foldBlocks(reg, data, length, remainder);
}

bool CCRC<unsigned int>::detectCarrylessWide() {
  return detectWide();
}

bool CCRC<unsigned int>::detectCarryless() {
  return cpuFeatures().pclmul && cpuFeatures().sse41;
}

#else  // not x86-64: the engine stays with slicing

std::size_t CCRC<unsigned int>::foldCarryless(unsigned int, const unsigned char*, std::size_t,
                                              unsigned char[16], bool) {
  return 0;
}

bool CCRC<unsigned int>::detectCarrylessWide() {
  return false;
}

bool CCRC<unsigned int>::detectCarryless() {
  return false;
}

#endif

}  // namespace Tallyroot
