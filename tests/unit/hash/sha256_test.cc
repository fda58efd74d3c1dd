/*
 * Checks the SHA-256 engine on each path this processor can run against published vectors, against
 * a one-million-byte input fed in changing piece sizes, against an independent hash of every
 * length up to 300, and against the portable path on random inputs cut into three pieces. The
 * helpers build a fresh engine for each digest, so no state passes from one case to the next. The
 * digest is compared as the hexadecimal text of its eight words.
 */
#include "hash/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

struct NamedPath {
  const char* name;
  Sha256::Path path;
};

// The paths this processor can run: the portable code always, the SHA extensions where
// present, and whatever the engine picks by itself.
std::vector<NamedPath> runnablePaths() {
  std::vector<NamedPath> paths = {{"portable", Sha256::Path::kPortable},
                                  {"fastest", Sha256::Path::kFastest}};
  if (Sha256::shaExtensionsAvailable())
    paths.push_back({"extensions", Sha256::Path::kShaExtensions});
  return paths;
}

// Each word is printed as eight hexadecimal digits, most significant first, so the eight words
// give the 64-character text the published vectors use.
std::string hex(const std::uint32_t (&digest)[Sha256::kDigestWords]) {
  std::string text;
  // Eight digits plus the terminating null that snprintf writes.
  char word[9];
  for (std::uint32_t w : digest) {
    std::snprintf(word, sizeof word, "%08x", w);
    text += word;
  }
  return text;
}

std::string digestOf(Sha256::Path path, const void* data, std::size_t length) {
  Sha256 engine(path);
  engine.update(data, length);
  std::uint32_t digest[Sha256::kDigestWords];
  engine.finish(digest);
  return hex(digest);
}

TEST(Sha256Test, PublishedTestVectorsOnEveryPath) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 448 bits
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",  // 896 bits
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [name, path] : runnablePaths()) {
    for (const auto& c : cases) {
      EXPECT_EQ(digestOf(path, c.input.data(), c.input.size()), c.digest)
          << name << " on " << c.input.size() << " bytes";
    }
  }
}

TEST(Sha256Test, OneMillionAsFedInPiecesOfOddSizes) {
  const std::string a(1000, 'a');
  for (const auto& [name, path] : runnablePaths()) {
    Sha256 engine(path);
    std::size_t fed = 0;
    // Piece sizes run 1, 2, …, 997 and then start again at 1. One cycle feeds 497,503 bytes, so
    // after two cycles (995,006 bytes) the pieces 1 to 99 bring the count to 999,956. The next
    // piece is then cut to the 44 bytes left. The bound a.size() never binds, since every piece is
    // at most 997.
    for (std::size_t piece = 1; fed < 1000000; piece = piece % 997 + 1) {
      const std::size_t take = std::min({piece, a.size(), 1000000 - fed});
      engine.update(a.data(), take);
      fed += take;
    }
    std::uint32_t digest[Sha256::kDigestWords];
    engine.finish(digest);
    EXPECT_EQ(hex(digest), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
        << name;
  }
}

// Every length from 0 to 300 crosses each padding case (55 and 56 bytes left in the last
// block, a block boundary exactly, up to four blocks in one call). The digests of all 301
// prefixes of a fixed pattern are hashed together; the expected value comes from an
// independent SHA-256 implementation (Python's hashlib) over the same bytes.
TEST(Sha256Test, EveryLengthUpTo300MatchesAnIndependentImplementation) {
  std::vector<unsigned char> pattern(300);
  for (std::size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<unsigned char>((i * 7 + 3) & 0xFF);
  for (const auto& [name, path] : runnablePaths()) {
    std::vector<unsigned char> digests;
    for (std::size_t length = 0; length <= pattern.size(); ++length) {
      Sha256 engine(path);
      engine.update(pattern.data(), length);
      std::uint32_t digest[Sha256::kDigestWords];
      engine.finish(digest);
      for (std::uint32_t w : digest) {
        // Bytes go most significant first, the same order as the hex text, so the buffer holds the
        // standard digest bytes that the independent implementation hashed.
        for (int shift = 24; shift >= 0; shift -= 8)
          digests.push_back(static_cast<unsigned char>(w >> shift));
      }
    }
    // 301 digests of 32 bytes each, 9,632 bytes in all, hashed on the same path. A wrong digest
    // for any single length changes this value.
    EXPECT_EQ(digestOf(path, digests.data(), digests.size()),
              "7d917fbd2cf49ddff9ad0a8706bba32d204e92e71d2e369c5a03d6af29278c9f")
        << name;
  }
}

TEST(Sha256Test, PathsAgreeOnRandomInputsAndRandomSplits) {
  const std::vector<unsigned char> data = randomBytes(1 << 20, 7);
  std::mt19937 generator(11);
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 300; ++length) lengths.push_back(length);
  // Lengths just below and at a 4,096-byte page, one past 64 KiB plus 17 bytes, and the whole
  // mebibyte.
  lengths.insert(lengths.end(), {4095, 4096, 65536 + 17, data.size()});
  for (std::size_t length : lengths) {
    // The portable path serves as the reference and is also checked against itself in the loop
    // below.
    const std::string expected = digestOf(Sha256::Path::kPortable, data.data(), length);
    for (const auto& [name, path] : runnablePaths()) {
      // Whole, then in three random pieces (possibly empty): the split must not matter.
      EXPECT_EQ(digestOf(path, data.data(), length), expected) << name << " on " << length;
      // Both cuts are drawn from 0 to length and put in order. Equal cuts leave the middle piece
      // empty, a cut at 0 or at length leaves an end piece empty, and length 0 makes all three
      // pieces empty.
      std::uniform_int_distribution<std::size_t> cut(0, length);
      std::size_t first = cut(generator), second = cut(generator);
      if (first > second) std::swap(first, second);
      Sha256 engine(path);
      engine.update(data.data(), first);
      engine.update(data.data() + first, second - first);
      engine.update(data.data() + second, length - second);
      std::uint32_t digest[Sha256::kDigestWords];
      engine.finish(digest);
      EXPECT_EQ(hex(digest), expected)
          << name << " on " << length << " split at " << first << " and " << second;
    }
  }
}

}  // namespace
}  // namespace Tallyroot
