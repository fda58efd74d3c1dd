#include "hash/crc32.h"

#include <bit>
#include <cstring>

namespace Tallyroot {

namespace {

// Reads four bytes as a little-endian number, the byte order in which the reflected register
// consumes them, whatever the host's order.
inline std::uint32_t loadLittleEndian32(const unsigned char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = ((word & 0x000000FFu) << 24) | ((word & 0x0000FF00u) << 8) |
           ((word & 0x00FF0000u) >> 8) | ((word & 0xFF000000u) >> 24);
  }
  return word;
}

// Below this length the carry-less path's set-up costs more than it saves.
constexpr std::size_t carrylessThreshold = 128;

// The product of two polynomials in register form, modulo the generator polynomial: `b` is
// multiplied by x once for every lower power of x in `a` (one right shift each).
unsigned int multiplyModulo(unsigned int a, unsigned int b) {
  unsigned int product = 0;
  for (unsigned int power = 0x80000000u; a != 0; power >>= 1) {
    if (a & power) {
      product ^= b;
      a ^= power;
    }
    b = (b >> 1) ^ ((b & 1u) ? CCRC<unsigned int>::polynomial : 0u);
  }
  return product;
}

}  // namespace

unsigned int CCRC<unsigned int>::concatenated(unsigned int first, unsigned int second,
                                              std::uint64_t secondLength) {
  // x^(8·length) by squaring: x^8, x^16, x^32, ... for the bits of the length.
  unsigned int shift = 0x80000000u;  // x^0
  for (unsigned int square = powerOfX(8); secondLength != 0; secondLength >>= 1) {
    if (secondLength & 1u) shift = multiplyModulo(shift, square);
    square = multiplyModulo(square, square);
  }
  return multiplyModulo(first, shift) ^ second;
}

CCRC<unsigned int>::CCRC() : slices_(new Slice[sliceCount]), carryless_(detectCarryless()) {
  Slice& byteTable = slices_[0];
  for (unsigned int i = 0; i < 256; ++i) {
    unsigned int v = i;
    for (int bit = 0; bit < 8; ++bit) v = (v & 1u) ? (v >> 1) ^ polynomial : v >> 1;
    byteTable[i] = v;
  }
  // slices_[k][i] is the register after byte i followed by k zero bytes, so that sixteen bytes can
  // be looked up independently and combined with XOR.
  for (int k = 1; k < sliceCount; ++k) {
    for (unsigned int i = 0; i < 256; ++i) {
      const unsigned int previous = slices_[k - 1][i];
      slices_[k][i] = (previous >> 8) ^ byteTable[previous & 0xFFu];
    }
  }
}

CCRC<unsigned int>::~CCRC() = default;

void CCRC<unsigned int>::update(const unsigned char* data, std::size_t length) {
  if (carryless_ && length >= carrylessThreshold) {
    updateFolding(data, length, true);  // 512 bits at a time where the processor has them
  } else {
    updateSlicing(data, length);
  }
}

void CCRC<unsigned int>::updateBytewise(const unsigned char* data, std::size_t length) {
  const unsigned int* byteTable = slices_[0];
  unsigned int reg = value_;
  for (std::size_t i = 0; i < length; ++i) reg = byteTable[(reg ^ data[i]) & 0xFFu] ^ (reg >> 8);
  value_ = reg;
}

void CCRC<unsigned int>::updateSlicing(const unsigned char* data, std::size_t length) {
  static_assert(sliceCount == 16, "the loop below takes sixteen bytes per step");
  const Slice* t = slices_.get();
  unsigned int reg = value_;
  // Byte j of the sixteen is followed by 15 - j more bytes, so it is looked up in slice 15 - j;
  // the register enters by XOR with the first four bytes.
  const auto lookUp = [t](std::uint32_t word, int slice) {
    return t[slice][word & 0xFFu] ^ t[slice - 1][(word >> 8) & 0xFFu] ^
           t[slice - 2][(word >> 16) & 0xFFu] ^ t[slice - 3][word >> 24];
  };
  while (length >= 16) {
    reg = lookUp(reg ^ loadLittleEndian32(data), 15) ^ lookUp(loadLittleEndian32(data + 4), 11) ^
          lookUp(loadLittleEndian32(data + 8), 7) ^ lookUp(loadLittleEndian32(data + 12), 3);
    data += 16;
    length -= 16;
  }
  while (length-- > 0) reg = t[0][(reg ^ *data++) & 0xFFu] ^ (reg >> 8);
  value_ = reg;
}

void CCRC<unsigned int>::updateCarryless(const unsigned char* data, std::size_t length) {
  updateFolding(data, length, false);
}

void CCRC<unsigned int>::updateCarrylessWide(const unsigned char* data, std::size_t length) {
  updateFolding(data, length, true);
}

void CCRC<unsigned int>::updateFolding(const unsigned char* data, std::size_t length, bool wide) {
  if (!carryless_) {
    updateSlicing(data, length);
    return;
  }
  // The folded remainder stands for the register and every consumed byte; its checksum from a
  // zero register, continued over the unconsumed tail, is the checksum of the whole.
  unsigned char remainder[16];
  const std::size_t consumed = foldCarryless(value_, data, length, remainder, wide);
  if (consumed == 0) {
    updateSlicing(data, length);
    return;
  }
  value_ = 0;
  updateSlicing(remainder, sizeof remainder);
  updateSlicing(data + consumed, length - consumed);
}

}  // namespace Tallyroot
