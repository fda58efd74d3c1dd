// The one read routine of the digests: exactly the listed bytes, in order, to any engine, and
// a file that grew or shrank since it was listed fails, however the reads fall on the buffer.
#include "checksum/listed_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/list_file.h"
#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

// Keeps what it is fed, to compare with the file.
class RecordingEngine final : public DigestEngine {
 public:
  void reset() override { fed.clear(); }
  void update(const unsigned char* data, std::uint32_t size) override {
    fed.insert(fed.end(), data, data + size);
  }
  void finish(std::uint32_t*) override {}
  std::unique_ptr<DigestEngine> another() const override {
    return std::make_unique<RecordingEngine>();
  }
  std::vector<unsigned char> fed;
};

std::string asText(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(ListedRead, FeedsExactlyTheListedBytesAndFailsForAnyOtherLength) {
  constexpr std::uint32_t kBuffer = 64;
  // Lengths around the buffer's size and its multiples, where the spare byte falls into the
  // next read.
  for (const std::size_t length : {0, 1, 63, 64, 65, 127, 128, 129, 1000}) {
    SCOPED_TRACE(length);
    const std::vector<unsigned char> data = randomBytes(length, static_cast<unsigned>(length));
    for (const bool atPlace : {false, true}) {
      for (const std::int64_t off : {-2, -1, 0, 1, 2}) {  // listed minus actual length
        if (static_cast<std::int64_t>(length) + off < 0) continue;
        SCOPED_TRACE(off);
        const std::uint64_t listed = length + off;
        RecordingEngine engine;
        std::vector<unsigned char> buffer(kBuffer);
        ListFile file(asText(data));  // sequential reads start at the file's start
        const bool ok = readListedBytes(*file.file(), {0, listed, true, atPlace}, buffer.data(),
                                        kBuffer, &engine);
        EXPECT_EQ(ok, off == 0);
        if (ok) {
          EXPECT_EQ(engine.fed, data);
        }
      }
    }
  }
}

TEST(ListedRead, ARangeThatNeedNotEndTheFileIsReadAtItsPlace) {
  const std::vector<unsigned char> data = randomBytes(300, 7);
  ListFile file(asText(data));
  RecordingEngine engine;
  std::vector<unsigned char> buffer(32);
  // The first half of the file: the bytes after it are no growth.
  ASSERT_TRUE(readListedBytes(*file.file(), {0, 150, false, true}, buffer.data(), 32, &engine));
  EXPECT_EQ(engine.fed, std::vector<unsigned char>(data.begin(), data.begin() + 150));
  // The second half must end the file; one byte short of its end must not.
  engine.reset();
  ASSERT_TRUE(readListedBytes(*file.file(), {150, 150, true, true}, buffer.data(), 32, &engine));
  EXPECT_EQ(engine.fed, std::vector<unsigned char>(data.begin() + 150, data.end()));
  EXPECT_FALSE(readListedBytes(*file.file(), {150, 149, true, true}, buffer.data(), 32, &engine));
  EXPECT_FALSE(readListedBytes(*file.file(), {150, 151, true, true}, buffer.data(), 32, &engine));
}

TEST(ListedRead, WithoutAnEngineASmallFileStaysWholeInTheBuffer) {
  for (const std::size_t length : {0, 1, 100, 4096}) {
    SCOPED_TRACE(length);
    const std::vector<unsigned char> data = randomBytes(length, 11);
    // The buffer has room for the file and its one spare byte, no more.
    std::vector<unsigned char> buffer(length + 1, 0xEE);
    ListFile file(asText(data));
    ASSERT_TRUE(readListedBytes(*file.file(), {0, length, true, false}, buffer.data(),
                                static_cast<std::uint32_t>(length + 1), nullptr));
    EXPECT_EQ(std::vector<unsigned char>(buffer.begin(), buffer.begin() + length), data);
    // A file one byte longer than listed fills the spare byte and fails.
    ListFile longer(asText(data) + "x");
    EXPECT_FALSE(readListedBytes(*longer.file(), {0, length, true, false}, buffer.data(),
                                 static_cast<std::uint32_t>(length + 1), nullptr));
  }
}

}  // namespace
}  // namespace Tallyroot
