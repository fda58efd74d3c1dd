#include "hash/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/md5_digest.h"
#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

using Digest = Md5Digest;

Digest digestOf(const std::string& text) {
  return md5Of(text.data(), text.size());
}

std::string printed(const Digest& d) {
  return printedMd5(d.words);
}

// The usual MD5 hexadecimal text: the sixteen bytes, each word little-endian.
std::string usualHex(const Digest& d) {
  std::string text;
  for (const std::uint32_t word : d.words) {
    for (int shift = 0; shift < 32; shift += 8) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", (word >> shift) & 0xFFu);
      text += pair;
    }
  }
  return text;
}

TEST(Md5Test, PrintedDigestsOfReferenceInputs) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d98c1dd4 04b2008f 980980e9 7e42f8ec"},
      {"abc", "98500190 b04fd23c 7d3f96d6 727fe128"},
      {"123456789", "94e7f925 38453b32 1f18f585 0b4d621b"},
      {std::string(55, 'a'), "b67217ef 22a1f9df 95528535 65dfd04a"},
      // Length 56 modulo 64: no end marker, one compression fewer than RFC 1321.
      {std::string(56, 'a'), "52299795 49314d8c 0a8bedaa bb5988ca"},
      {std::string(57, 'a'), "6d902b65 8496af60 b621bd4e 935ef374"},
      // Further lengths of that class, computed with a separate, plain model of the compression
      // function and this final step.
      {std::string(120, 'a'), "2dcf3696 470b6540 ac2a91f6 49968a2b"},
      {std::string(184, 'a'), "0c13c3fd de552f46 fcc18f93 6e76dead"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printed(digestOf(c.input)), c.digest) << c.input.size() << " bytes";
  }
}

// Lengths other than 56 modulo 64 give RFC 1321's digests; its test suite covers one and two
// final blocks and inputs longer than one block.
TEST(Md5Test, OtherLengthsGiveTheDigestsOfRfc1321) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(usualHex(digestOf(c.input)), c.hex) << c.input;
}

// The bit length is written from all 64 bits of the count: pretend 4 GiB passed before "abc".
// Expected value from the same plain model: the block "abc", the marker, 52 zero bytes and the
// bit length (2^32 + 3) * 8, compressed once from the start values.
TEST(Md5Test, BitLengthKeepsCountsBeyondFourGibibytes) {
  CHashMD5 engine;
  engine.resume(CHashMD5::kStartState, std::uint64_t{1} << 32);
  engine.update("abc", 3);
  Digest digest;
  engine.finish(digest.words);
  EXPECT_EQ(printed(digest), "73a3a1da 254db4af 2045d640 823cc213");
}

TEST(Md5Test, PiecewiseFeedingEqualsOneCall) {
  // Spare bytes in front so that the input can also start off word alignment.
  const auto buffer = randomBytes(3 + 700, 1);
  std::mt19937 generator(2);
  for (const std::size_t offset : {0, 3}) {
    const unsigned char* data = buffer.data() + offset;
    for (std::size_t length = 0; length <= 700; ++length) {
      const Digest whole = md5Of(data, length);
      for (const std::size_t pieceSize : {1, 7, 63, 64, 65, 0}) {
        CHashMD5 engine;
        std::size_t done = 0;
        while (done < length) {
          // Size 0 stands for random pieces, empty ones included.
          std::size_t size = pieceSize != 0 ? pieceSize : generator() % 200;
          size = std::min(size, length - done);
          engine.update(data + done, static_cast<std::uint32_t>(size));
          done += size;
        }
        Digest pieces;
        engine.finish(pieces.words);
        ASSERT_EQ(pieces, whole) << "length " << length << ", offset " << offset << ", pieces of "
                                 << pieceSize;
      }
    }
  }
}

TEST(Md5Test, LargeReadsEqualSmallOnes) {
  // Reads of 4 MiB, as the file digest makes them, against 4,096-byte reads.
  const auto data = randomBytes((8 << 20) + 56, 3);
  CHashMD5 large;
  CHashMD5 small;
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t size = std::min<std::size_t>(4 << 20, data.size() - done);
    large.update(data.data() + done, static_cast<std::uint32_t>(size));
    done += size;
  }
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t size = std::min<std::size_t>(4096, data.size() - done);
    small.update(data.data() + done, static_cast<std::uint32_t>(size));
    done += size;
  }
  Digest largeDigest, smallDigest;
  large.finish(largeDigest.words);
  small.finish(smallDigest.words);
  EXPECT_EQ(largeDigest, smallDigest);
}

// The compression function alone, carried on with resume(), gives what update() gives: the
// same chaining words, nothing left waiting and the same byte count (all three show in the
// digest after more input).
TEST(Md5Test, CompressBlocksAndResumeMatchUpdate) {
  const auto data = randomBytes(64 * 3 + 5, 4);
  for (const std::size_t blocks : {1, 3}) {
    std::uint32_t chaining[CHashMD5::kDigestWords];
    std::copy(CHashMD5::kStartState, CHashMD5::kStartState + 4, chaining);
    CHashMD5::compressBlocks(chaining, data.data(), blocks);
    CHashMD5 resumed;
    resumed.resume(chaining, blocks * 64);
    const std::size_t rest = data.size() - blocks * 64;
    resumed.update(data.data() + blocks * 64, static_cast<std::uint32_t>(rest));
    Digest fromBlocks;
    resumed.finish(fromBlocks.words);
    EXPECT_EQ(fromBlocks, md5Of(data.data(), data.size())) << blocks << " blocks";
  }
}

// A reset engine starts a new message: nothing of the one before stays in it.
TEST(Md5Test, ResetForgetsTheMessageBefore) {
  const auto data = randomBytes(100, 5);
  CHashMD5 engine;
  engine.update(data.data(), 100);
  Digest first;
  engine.finish(first.words);
  engine.reset();
  engine.update("abc", 3);
  Digest second;
  engine.finish(second.words);
  EXPECT_EQ(second, digestOf("abc"));
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace Tallyroot
