// Large files are read one block ahead on a second thread while the current block is hashed;
// the checksum and the length check must be exactly those of reading block after block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "checksum/crc32.h"
#include "checksum/file_digest.h"
#include "checksum/md5.h"
#include "platform/posix/name_encoding.h"

namespace Tallyroot {
namespace {

namespace fs = std::filesystem;

class LargeFileDigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tallyroot-large-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

std::array<std::uint32_t, 4> referenceDigest(char16_t type,
                                             const std::vector<unsigned char>& data) {
  if (type == u'c') {
    CCRC<unsigned int> crc;
    crc.value = 0;
    crc.update(data.data(), data.size());
    return {crc.value, 0, 0, 0};
  }
  CHashMD5 md5;
  md5.update(data.data(), static_cast<std::uint32_t>(data.size()));
  md5.finish();
  return {md5.state[0], md5.state[1], md5.state[2], md5.state[3]};
}

TEST_F(LargeFileDigestTest, BlocksReadAheadGiveTheSameChecksumAndLengthCheck) {
  constexpr std::uint32_t kBlock = 1 << 20;
  std::mt19937 generator(9);
  CCRC<unsigned int> crc;
  const auto buffer = std::make_unique<unsigned char[]>(kBlock);
  // Around the length from which blocks are read ahead, whole blocks and partial last ones,
  // the class 56 modulo 64 among them.
  for (const std::size_t length : {(8u << 20) - 1, 8u << 20, (8u << 20) + 56, (9u << 20) + 777}) {
    std::vector<unsigned char> data(length);
    for (std::size_t i = 0; i < length; i += 4) {
      const std::uint32_t word = generator();
      for (std::size_t k = 0; k < 4 && i + k < length; ++k)
        data[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    const fs::path file = root_ / ("f" + std::to_string(length));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(length));
    const std::u16string path = platform::decodePath(file.string());
    for (const char16_t type : {u'c', u'm'}) {
      SCOPED_TRACE(std::to_string(length) + (type == u'c' ? " crc" : " md5"));
      std::array<std::uint32_t, 4> checksum{};
      ASSERT_TRUE(computeDigest(type, &crc, buffer.get(), kBlock, path, length, checksum.data()));
      EXPECT_EQ(checksum, referenceDigest(type, data));
      // A listed length that is not the file's fails, whether the file seems to have grown or
      // shrunk, and leaves the checksum alone.
      for (const std::uint64_t listed : {length - 1, length + 1}) {
        std::array<std::uint32_t, 4> untouched{1, 2, 3, 4};
        EXPECT_FALSE(
            computeDigest(type, &crc, buffer.get(), kBlock, path, listed, untouched.data()))
            << "listed " << listed;
        EXPECT_EQ(untouched, (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
      }
    }
  }
}

}  // namespace
}  // namespace Tallyroot
