// The SHA-256 engine of the checksum type sha256: SHA-256 exactly as FIPS 180-4 defines it,
// so every value equals what other SHA-256 tools print for the same bytes.
//
// The compression of whole 64-byte blocks runs on the SHA extensions of x86-64 processors
// (SHA-NI) where the processor has them and on portable code elsewhere; both give the same
// state for every input. The engine is the program's own so that the Linux and the Windows
// builds hash with the same code and neither needs a cryptography library at run time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tallyroot {

class Sha256 {
 public:
  static constexpr std::size_t kDigestWords = 8;

  enum class Path {
    kFastest,        // the SHA extensions where available, the portable code otherwise
    kPortable,       // the portable code, whatever the processor
    kShaExtensions,  // the SHA extensions; only where shaExtensionsAvailable()
  };

  explicit Sha256(Path path = Path::kFastest);  // ready for a message, as after reset()

  // Whether this processor has the SHA extensions and the SSE4.1 and SSSE3 they need here.
  static bool shaExtensionsAvailable();

  // Starts a new message: the initial hash value, nothing fed.
  void reset();
  // Feeds the bytes in order; the digest depends only on the concatenation of all calls.
  void update(const void* data, std::size_t length);
  // Pads the message and writes the digest as eight words H0..H7: printed "%08x" one after
  // the other they are the usual 64 hex digits. The engine is not fed again until reset().
  void finish(std::uint32_t digest[kDigestWords]);

  // Compresses `blocks` whole 64-byte blocks into `state`.
  using CompressFunction = void (*)(std::uint32_t state[8], const unsigned char* data,
                                    std::size_t blocks);

 private:
  CompressFunction compress_;
  std::uint32_t state_[8];
  std::uint64_t count_ = 0;       // bytes fed
  std::size_t blockUsed_ = 0;     // bytes waiting in block_, 0 to 63
  unsigned char block_[64] = {};  // the partial input block
};

// The two implementations of the compression; the extensions one is only defined to be
// called where Sha256::shaExtensionsAvailable() is true.
void sha256CompressPortable(std::uint32_t state[8], const unsigned char* data, std::size_t blocks);
void sha256CompressShaExtensions(std::uint32_t state[8], const unsigned char* data,
                                 std::size_t blocks);
bool sha256DetectShaExtensions();

// K0..K63: the 64 round constants of FIPS 180-4, shared by both implementations.
extern const std::uint32_t kSha256RoundConstants[64];

}  // namespace Tallyroot
