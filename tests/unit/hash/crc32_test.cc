#include "hash/crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

using Engine = CCRC<unsigned int>;
using UpdatePath = void (Engine::*)(const unsigned char*, std::size_t);

struct NamedPath {
  const char* name;
  UpdatePath path;
};

// Every way of feeding the engine; each must give the register of the byte table.
constexpr NamedPath allPaths[] = {
    {"bytewise", &Engine::updateBytewise},
    {"slicing", &Engine::updateSlicing},
    {"carryless", &Engine::updateCarryless},
    {"carryless wide", &Engine::updateCarrylessWide},
    {"update", &Engine::update},
};

constexpr NamedPath fastPaths[] = {
    {"slicing", &Engine::updateSlicing},
    {"carryless", &Engine::updateCarryless},
    {"carryless wide", &Engine::updateCarrylessWide},
    {"update", &Engine::update},
};

unsigned int run(Engine& engine, UpdatePath path, unsigned int start, const unsigned char* data,
                 std::size_t length) {
  engine.reset(start);
  (engine.*path)(data, length);
  return engine.value();
}

TEST(Crc32Test, TableRowsAreThoseOfTheGenerator0x04C11DB7) {
  const Engine engine;
  const unsigned int* table = engine.table();
  EXPECT_EQ(table[0], 0x00000000u);
  EXPECT_EQ(table[1], 0x06233697u);
  EXPECT_EQ(table[2], 0x05C45641u);
  EXPECT_EQ(table[128], 0x04C11DB7u);
  EXPECT_EQ(table[255], 0x0560FB57u);
  // Every entry stays below 0x08000000, so every checksum prints with a first digit of 0 to 7.
  EXPECT_EQ(*std::max_element(table, table + 256), 0x07FBCD37u);
}

TEST(Crc32Test, ReferenceChecksumsOnEveryPath) {
  struct Case {
    std::string input;
    unsigned int checksum;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"abc", 0x031A73AEu},
      {"123456789", 0x0328B978u},  // the zlib CRC-32 would give 0xCBF43926
  };
  Engine engine;
  for (const auto& [name, path] : allPaths) {
    for (const auto& c : cases) {
      const auto* data = reinterpret_cast<const unsigned char*>(c.input.data());
      EXPECT_EQ(run(engine, path, 0, data, c.input.size()), c.checksum)
          << name << " on \"" << c.input << "\"";
    }
  }
}

TEST(Crc32Test, ZeroBytesKeepAZeroRegister) {
  const std::vector<unsigned char> zeros(1 << 20 | 13, 0);
  Engine engine;
  for (const auto& [name, path] : allPaths) {
    EXPECT_EQ(run(engine, path, 0, zeros.data(), zeros.size()), 0u) << name;
  }
}

// The carry-less path's folding constants come from powerOfX; check that function against the
// table itself: a single set bit followed by zero bytes is x^n by definition of the register.
TEST(Crc32Test, PowersOfXAgreeWithTheTable) {
  Engine engine;
  EXPECT_EQ(Engine::powerOfX(32), Engine::polynomial);
  EXPECT_EQ(Engine::powerOfX(0), 0x80000000u);
  for (unsigned int n = 32; n <= 600; ++n) {
    // The lowest bit of the first byte is its highest power; bit 7 - d stands for x^(8z + d)
    // when z zero bytes follow, and the register adds x^32.
    const unsigned int zeroBytes = (n - 32) / 8;
    const unsigned int withinByte = (n - 32) % 8;
    std::vector<unsigned char> message(1 + zeroBytes, 0);
    message[0] = static_cast<unsigned char>(0x80u >> withinByte);
    EXPECT_EQ(run(engine, &Engine::updateBytewise, 0, message.data(), message.size()),
              Engine::powerOfX(n))
        << "n = " << n;
  }
}

TEST(Crc32Test, FastPathsMatchTheTableForEveryLengthAndAlignment) {
  const auto data = randomBytes(1024, 1);
  std::mt19937 generator(2);
  Engine engine;
  for (std::size_t length = 0; length <= 700; ++length) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      // A register carried over from an earlier read must fold in exactly like the data.
      const unsigned int start = offset == 0 ? 0u : static_cast<unsigned int>(generator());
      const unsigned char* piece = data.data() + offset;
      const unsigned int expected = run(engine, &Engine::updateBytewise, start, piece, length);
      for (const auto& [name, path] : fastPaths) {
        ASSERT_EQ(run(engine, path, start, piece, length), expected)
            << name << ", length " << length << ", offset " << offset;
      }
    }
  }
}

TEST(Crc32Test, FastPathsMatchTheTableOnLargeBuffers) {
  constexpr std::size_t kLongest = (std::size_t{4} << 20) + 63;
  constexpr std::size_t kLastOffset = 15;
  // Room for the longest piece at the last offset: the engines must never read past it.
  const auto data = randomBytes(kLongest + kLastOffset, 3);
  Engine engine;
  for (const std::size_t length : {std::size_t{4} << 20, kLongest, std::size_t{1000003}}) {
    for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, kLastOffset}) {
      const unsigned char* piece = data.data() + offset;
      const unsigned int expected =
          run(engine, &Engine::updateBytewise, 0x0123ABCDu, piece, length);
      for (const auto& [name, path] : fastPaths) {
        EXPECT_EQ(run(engine, path, 0x0123ABCDu, piece, length), expected)
            << name << ", length " << length << ", offset " << offset;
      }
    }
  }
}

TEST(Crc32Test, PiecewiseFeedingEqualsOneCall) {
  const auto data = randomBytes(100000, 4);
  Engine engine;
  const unsigned int whole = run(engine, &Engine::updateBytewise, 0, data.data(), data.size());
  std::mt19937 generator(5);
  for (const std::size_t pieceSize : {1, 7, 63, 64, 65, 4096, 0}) {
    engine.reset();
    std::size_t done = 0;
    while (done < data.size()) {
      // Size 0 stands for random pieces, large and small, to mix the paths.
      std::size_t size = pieceSize != 0 ? pieceSize : generator() % 3000;
      size = std::min(size, data.size() - done);
      engine.update(data.data() + done, size);
      done += size;
    }
    EXPECT_EQ(engine.value(), whole) << "pieces of " << pieceSize;
  }
}

TEST(Crc32Test, RegistersOfTwoPartsJoinIntoThatOfTheWhole) {
  const auto data = randomBytes(70000, 6);
  Engine engine;
  const unsigned int whole = run(engine, &Engine::updateBytewise, 0, data.data(), data.size());
  for (const std::size_t split : {0, 1, 15, 16, 17, 4096, 35000, 69999, 70000}) {
    const unsigned int first = run(engine, &Engine::updateBytewise, 0, data.data(), split);
    const std::size_t secondLength = data.size() - split;
    const unsigned int second =
        run(engine, &Engine::updateBytewise, 0, data.data() + split, secondLength);
    EXPECT_EQ(Engine::concatenated(first, second, secondLength), whole) << "split at " << split;
  }
}

TEST(Crc32Test, ReportsWhetherCarrylessMultiplicationIsUsed) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_EQ(Engine().carrylessAvailable(),
            __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"));
#else
  EXPECT_FALSE(Engine().carrylessAvailable());
#endif
}

}  // namespace
}  // namespace Tallyroot
