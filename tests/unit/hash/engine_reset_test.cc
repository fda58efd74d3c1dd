// An engine used for one file after another: reset() must leave nothing of the file before
// in the state, the byte count or the waiting partial block, on every path.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hash/crc32.h"
#include "hash/sha256.h"
#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

using Sha256Digest = std::array<std::uint32_t, Sha256::kDigestWords>;

Sha256Digest sha256Of(Sha256& engine, const std::vector<unsigned char>& data) {
  engine.update(data.data(), data.size());
  Sha256Digest digest;
  engine.finish(digest.data());
  return digest;
}

// Lengths that leave a partial block behind (100), fill whole blocks (128) or need a second
// padding block (119), one after the other on the same engine.
TEST(EngineReset, Sha256StartsEachMessageAfresh) {
  std::vector<Sha256::Path> paths = {Sha256::Path::kPortable, Sha256::Path::kFastest};
  if (Sha256::shaExtensionsAvailable()) paths.push_back(Sha256::Path::kShaExtensions);
  const std::vector<unsigned char> messages[] = {randomBytes(100, 1), randomBytes(128, 2),
                                                 randomBytes(119, 3), randomBytes(0, 4)};
  for (Sha256::Path path : paths) {
    Sha256 reused(path);
    for (const auto& message : messages) {
      Sha256 fresh(path);
      // Fed without being finished first: reset also drops a message left half way.
      reused.update(messages[0].data(), 37);
      reused.reset();
      EXPECT_EQ(sha256Of(reused, message), sha256Of(fresh, message))
          << "path " << static_cast<int>(path) << ", " << message.size() << " bytes";
    }
  }
}

TEST(EngineReset, CrcStartsFromTheGivenRegister) {
  const auto data = randomBytes(1000, 5);
  CCRC<unsigned int> engine;
  engine.update(data.data(), 300);
  const unsigned int afterFirstPart = engine.value();
  engine.update(data.data() + 300, 700);
  const unsigned int whole = engine.value();

  engine.reset();
  EXPECT_EQ(engine.value(), 0u);
  engine.update(data.data(), data.size());
  EXPECT_EQ(engine.value(), whole);

  // Carried on from a register taken part way, the rest gives the checksum of the whole.
  engine.reset(afterFirstPart);
  engine.update(data.data() + 300, 700);
  EXPECT_EQ(engine.value(), whole);
}

}  // namespace
}  // namespace Tallyroot
