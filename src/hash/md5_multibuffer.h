// Many MD5 digests at once. One digest is a chain of dependent steps that no core runs faster
// than one step at a time; several independent messages, though, can be hashed side by side
// in the lanes of the vector registers: 8 with AVX2, 16 with AVX-512. Each message is padded
// here with the final step of CHashMD5 (no end marker when the length is 56 modulo 64) and
// fed to a lane as whole 64-byte blocks; a lane whose message ends takes the next message.
// Every digest is exactly the one CHashMD5 gives; without vector units the messages are
// hashed one after another with CHashMD5 itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tallyroot {

// How many messages are hashed side by side; the value is the number of lanes.
enum class Md5Lanes : unsigned { kScalar = 1, kAvx2 = 8, kAvx512 = 16 };

struct Md5Message {
  const void* data = nullptr;
  std::uint64_t length = 0;
};

// Whether this processor runs the given path (kScalar always).
bool md5LanesAvailable(Md5Lanes lanes);
// The widest path this processor runs, found once.
Md5Lanes bestMd5Lanes();

// Messages that come one at a time, for as long as there are any: a lane whose message ends
// asks for the next one, so that the lanes stay busy across any number of messages.
class Md5MessageSource {
 public:
  virtual ~Md5MessageSource() = default;
  // The next message and a tag for it; false when there is none now (a lane that falls idle
  // asks again; the hashing ends when every lane is idle). The message's bytes must stay as
  // they are until done() hands back its tag.
  virtual bool next(Md5Message& message, void*& tag) = 0;
  // The digest of the message given with `tag`: the state words A, B, C, D.
  virtual void done(void* tag, const std::uint32_t digest[4]) = 0;
};

// Hashes every message of `source`; a path the processor lacks falls back to the widest one
// it has.
void md5Stream(Md5MessageSource& source, Md5Lanes lanes);
inline void md5Stream(Md5MessageSource& source) {
  md5Stream(source, bestMd5Lanes());
}

// The digests of `count` complete messages: digests[i] receives the state words A, B, C, D of
// CHashMD5 after feeding messages[i] and finishing. A path the processor lacks falls back to
// the widest one it has.
void md5Messages(const Md5Message* messages, std::size_t count, std::uint32_t (*digests)[4],
                 Md5Lanes lanes);
inline void md5Messages(const Md5Message* messages, std::size_t count,
                        std::uint32_t (*digests)[4]) {
  md5Messages(messages, count, digests, bestMd5Lanes());
}

}  // namespace Tallyroot
