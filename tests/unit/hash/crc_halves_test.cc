// A crc of a large cached file taken in two halves at once is the crc of the file read in one
// piece, and fails as that does when the file is not the length its listing gave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "checksum/file_digest.h"
#include "hash/crc32.h"
#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

class CrcHalvesTest : public testing::Test {
 protected:
  void SetUp() override {
    static std::mt19937 names{std::random_device{}()};
    path_ = testing::TempDir() + "tallyroot_crc_halves_" + std::to_string(names());
    setDigestWorkerCountForTesting(1);  // halves need a second core, or the claim of one
    setSplitCrcBytesForTesting(64 * 1024);
  }
  void TearDown() override {
    setSplitCrcBytesForTesting(64u << 20);
    setDigestWorkerCountForTesting(-1);
    std::filesystem::remove(path_);
  }

  // The crc of the file as computeDigest takes it, for a listed length of `listed`.
  bool digest(std::uint64_t listed, std::uint32_t& value) const {
    const std::unique_ptr<DigestEngine> crc = makeDigestEngine(ChecksumType::kCrc);
    const std::uint32_t bufferSize = 4096;
    const auto buffer = std::make_unique<unsigned char[]>(bufferSize);
    std::uint32_t checksum[4] = {1, 1, 1, 1};
    const bool ok = computeDigest(*crc, buffer.get(), bufferSize,
                                  std::u16string(path_.begin(), path_.end()), listed, checksum);
    value = checksum[0];
    if (ok) {
      EXPECT_EQ(checksum[1] | checksum[2] | checksum[3], 0u);
    }
    return ok;
  }

  std::string path_;
};

TEST_F(CrcHalvesTest, HalvesGiveTheCrcOfTheWholeFileAndItsFailures) {
  // Lengths below and above the split, odd ones, and multiples of the read pieces.
  for (const std::size_t length :
       {std::size_t{1000}, std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}, std::size_t{300001},
        std::size_t{4096 * 80}}) {
    SCOPED_TRACE(length);
    const auto data = randomBytes(length, static_cast<unsigned>(length));
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(length));
    CCRC<unsigned int> reference;
    reference.updateBytewise(data.data(), data.size());
    std::uint32_t value = 0;
    ASSERT_TRUE(digest(length, value));
    EXPECT_EQ(value, reference.value());
    // A file longer or shorter than its listing fails, whichever half finds it.
    EXPECT_FALSE(digest(length - 1, value));
    EXPECT_FALSE(digest(length + 1, value));
    EXPECT_FALSE(digest(length + 4096, value));
  }
}

}  // namespace
}  // namespace Tallyroot
