// The CRC engine of the checksum type crc: a 32-bit CRC that shifts its register to the right
// (input and output reflected) with the table constant 0x04C11DB7 used as written, start value 0
// and no final inversion. It is not the CRC-32 of zlib, which uses the constant 0xEDB88320 and
// inverts start and result; stored checksum lists hold values of this exact CRC.
//
// The byte table is the definition of the checksum and updateBytewise its reference path. For
// speed, update() runs a slicing-by-16 loop over the same table family, or, on x86-64 processors
// with carry-less multiplication, folds 16-byte blocks with PCLMULQDQ; all paths give identical
// registers for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tallyroot {

template <typename Register>
class CCRC;

template <>
class CCRC<unsigned int> {
  static_assert(sizeof(unsigned int) == 4, "the CRC register is 32 bits wide");

 public:
  static constexpr int sliceCount = 16;

  CCRC();  // builds the byte table and the slicing tables derived from it
  virtual ~CCRC();
  CCRC(const CCRC&) = delete;
  CCRC& operator=(const CCRC&) = delete;

  static constexpr unsigned int polynomial = 0x04C11DB7;

  // The 256-entry byte table: entry i is the register after feeding byte i to a zero register.
  const unsigned int* table() const { return slices_[0]; }

  // Starts a new message with the register at `start` (0 for every file; other values carry
  // on from a register taken with value()).
  void reset(unsigned int start = 0) { value_ = start; }
  // The running register: the checksum of everything fed since reset().
  unsigned int value() const { return value_; }

  // Feeds the bytes through the fastest path this processor supports.
  void update(const unsigned char* data, std::size_t length);
  // One table lookup per byte: the definition every faster path must match.
  void updateBytewise(const unsigned char* data, std::size_t length);
  // Sixteen bytes per step through sixteen derived tables; portable.
  void updateSlicing(const unsigned char* data, std::size_t length);
  // Folding with carry-less multiplication, 128 bits at a time; falls back to slicing where it
  // is not available.
  void updateCarryless(const unsigned char* data, std::size_t length);
  // The same with 512-bit registers (AVX-512 with VPCLMULQDQ), four times the blocks in
  // flight; falls back to updateCarryless where it is not available.
  void updateCarrylessWide(const unsigned char* data, std::size_t length);
  // Whether updateCarryless really multiplies (x86-64 with PCLMULQDQ and SSE4.1).
  bool carrylessAvailable() const { return carryless_; }
  // Whether updateCarrylessWide really uses 512-bit registers.
  static bool carrylessWideAvailable() { return detectCarrylessWide(); }

  // The register of a message A followed by B, from A's and B's own registers (each fed to a
  // zero register) and B's length in bytes. The CRC starts at 0 and is not inverted, so it is
  // linear: A's register only moves on by B's bits, which is a product with x^(8·length).
  static unsigned int concatenated(unsigned int first, unsigned int second,
                                   std::uint64_t secondLength);

  // x^n modulo the generator polynomial, in register form (bit i holds the coefficient of
  // x^(31-i)). The register after feeding a message M to a zero register is M(x)·x^32 mod P,
  // so x^32 mod P is table()[128] = polynomial, and x^n for larger n is what the carry-less path
  // needs as folding constants. Multiplying by x is one right shift of the register.
  static constexpr unsigned int powerOfX(unsigned int n) {
    unsigned int r = 0x80000000u;  // x^0
    for (unsigned int i = 0; i < n; ++i) r = (r >> 1) ^ ((r & 1u) ? polynomial : 0u);
    return r;
  }

 private:
  using Slice = unsigned int[256];

  // Folds the whole 16-byte blocks of at least 64 bytes into one 16-byte remainder that has the
  // same checksum from a zero register as register + data have; returns the bytes consumed.
  static std::size_t foldCarryless(unsigned int reg, const unsigned char* data, std::size_t length,
                                   unsigned char remainder[16], bool wide);
  static bool detectCarryless();
  static bool detectCarrylessWide();
  void updateFolding(const unsigned char* data, std::size_t length, bool wide);

  unsigned int value_ = 0;           // the running register
  std::unique_ptr<Slice[]> slices_;  // slices_[0] is the byte table
  bool carryless_;
};

}  // namespace Tallyroot
