// Bytes the checksum tests feed their engines: the same for the same seed on every run and
// every platform, so that a failure can be repeated.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace Tallyroot {

inline std::vector<unsigned char> randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(count);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(generator());
  return bytes;
}

}  // namespace Tallyroot
