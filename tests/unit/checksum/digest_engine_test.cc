// Every type that reads contents gets an engine behind the one face, with the values of its
// own hash; an engine is reused from reset(), and the crc's halves join to the whole.
#include "checksum/digest_engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "hash/crc32.h"
#include "hash/md5.h"
#include "hash/sha256.h"
#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

// Resets the engine, then feeds the data in pieces of `piece` bytes. Both this result and the
// expected words start from the same filler, so words the digest leaves unwritten must match too.
std::vector<std::uint32_t> digestOf(DigestEngine& engine, const std::vector<unsigned char>& data,
                                    std::size_t piece) {
  engine.reset();
  // The last piece is shorter; for example, 1000 bytes in pieces of 7 give 142 updates of 7 and
  // one of 6.
  for (std::size_t at = 0; at < data.size(); at += piece)
    engine.update(data.data() + at, static_cast<std::uint32_t>(std::min(piece, data.size() - at)));
  std::vector<std::uint32_t> words(kChecksumWords, 0xAAAAAAAAu);
  engine.finish(words.data());
  return words;
}

TEST(DigestEngine, EachTypeHashesWithItsOwnEngineAndOnlyContentTypesHaveOne) {
  const std::vector<unsigned char> data = randomBytes(1000, 3);
  for (const ChecksumTypeInfo& entry : kChecksumTypes) {
    SCOPED_TRACE(std::string(entry.name.begin(), entry.name.end()));
    const std::unique_ptr<DigestEngine> engine = makeDigestEngine(entry.type);
    // An engine exists exactly for the types that readsContents reports.
    ASSERT_EQ(engine != nullptr, readsContents(entry.type));
    if (!engine) continue;
    std::vector<std::uint32_t> expected(kChecksumWords, 0xAAAAAAAAu);
    // The crc result goes in word 0, and words 1 to 3 must be zero.
    if (entry.type == ChecksumType::kCrc) {
      CCRC<unsigned int> crc;
      crc.updateBytewise(data.data(), data.size());
      expected[0] = crc.value();
      expected[1] = expected[2] = expected[3] = 0;
    } else if (entry.type == ChecksumType::kMd5) {
      CHashMD5 md5;
      md5.update(data.data(), static_cast<std::uint32_t>(data.size()));
      md5.finish(expected.data());
    } else {
      Sha256 sha256;
      sha256.update(data.data(), data.size());
      sha256.finish(expected.data());
    }
    // Whole, in pieces, and again after a digest of something else: reset() starts afresh.
    EXPECT_EQ(digestOf(*engine, data, data.size()), expected);
    // 77 bytes fed in pieces of 10 (seven of 10, then one of 7) must equal a fresh engine fed them
    // whole.
    EXPECT_EQ(digestOf(*engine, randomBytes(77, 5), 10),
              digestOf(*engine->another(), randomBytes(77, 5), 77));
    // This engine has just digested other data, so a match here shows that reset() clears all
    // earlier state.
    EXPECT_EQ(digestOf(*engine, data, 7), expected);
  }
}

TEST(DigestEngine, JoinedHalvesAreTheDigestOfTheWhole) {
  const std::vector<unsigned char> data = randomBytes(5001, 9);
  for (const ChecksumTypeInfo& entry : kChecksumTypes) {
    const std::unique_ptr<DigestEngine> first = makeDigestEngine(entry.type);
    // Only engines that report joinsHalves are tested here.
    if (!first || !first->joinsHalves()) continue;
    SCOPED_TRACE(std::string(entry.name.begin(), entry.name.end()));
    const std::vector<std::uint32_t> whole = digestOf(*first, data, data.size());
    const std::unique_ptr<DigestEngine> second = first->another();
    first->reset();
    // 5001 bytes are split 2500 + 2501, and the second half's length is passed to joinSecondHalf.
    first->update(data.data(), 2500);
    second->reset();
    second->update(data.data() + 2500, 2501);
    first->joinSecondHalf(*second, 2501);
    std::vector<std::uint32_t> joined(kChecksumWords, 0xAAAAAAAAu);
    first->finish(joined.data());
    EXPECT_EQ(joined, whole);
  }
}

}  // namespace
}  // namespace Tallyroot
