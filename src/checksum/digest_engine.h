// The engine of each checksum type that reads contents, behind one face, so that reading a
// file and feeding its bytes is the same for every type. makeDigestEngine is the one place
// that knows which engine a type takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/checksum_type.h"

namespace Tallyroot {

class DigestEngine {
 public:
  virtual ~DigestEngine() = default;

  // Starts a new file: nothing fed.
  virtual void reset() = 0;
  // Feeds the bytes in order; the digest depends only on the concatenation of all calls.
  virtual void update(const unsigned char* data, std::uint32_t size) = 0;
  // Writes the digest of everything fed since reset() as the checksum words of the type (its
  // entry's `words` of them; the crc clears words 1 to 3 besides). Fed again only after reset().
  virtual void finish(std::uint32_t* checksum) = 0;

  // Whether the digest of a file can be taken in two halves at once, each on an engine of its
  // own from reset(), and the two joined with joinSecondHalf().
  virtual bool joinsHalves() const { return false; }
  // A new engine of the same type, for the second half.
  virtual std::unique_ptr<DigestEngine> another() const = 0;
  // This engine holds the first half: it then holds the digest of both, `second` having been
  // fed the `secondLength` bytes that follow. Only where joinsHalves().
  virtual void joinSecondHalf(const DigestEngine& /*second*/, std::uint64_t /*secondLength*/) {}
};

// The engine of a type that reads contents; null for the types that read none.
std::unique_ptr<DigestEngine> makeDigestEngine(ChecksumType type);

// How many small files of the type the workers hash side by side in the lanes of the vector
// units (md5); 1 where each file is hashed alone.
std::size_t sideBySideLanes(ChecksumType type);

}  // namespace Tallyroot
