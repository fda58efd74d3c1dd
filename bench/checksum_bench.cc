// Throughput of the checksum engines over 4 MiB buffers, the size of the file digest's reads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "hash/crc32.h"
#include "hash/md5.h"
#include "hash/sha256.h"

namespace Tallyroot {
namespace {

// 4 << 20 is 4,194,304 bytes, or 4 MiB; the CRC benchmarks read only the first range(0) bytes of
// it, so this is the most they read.
constexpr std::size_t bufferSize = 4 << 20;

const std::vector<unsigned char>& buffer() {
  // Built once on first use with a fixed seed, so every benchmark in every run hashes the same
  // bytes and the fill stays out of the timed loops.
  static const std::vector<unsigned char> bytes = [] {
    std::mt19937 generator(42);
    std::vector<unsigned char> random(bufferSize);
    for (auto& byte : random) byte = static_cast<unsigned char>(generator());
    return random;
  }();
  return bytes;
}

using CrcPath = void (CCRC<unsigned int>::*)(const unsigned char*, std::size_t);

// Over the first range(0) bytes of the buffer: 256 KiB is a piece of a file as the digest
// reads it (in the core's cache), 4 MiB comes from farther away.
void crcThroughput(benchmark::State& state, CrcPath path) {
  const auto& data = buffer();
  const auto size = static_cast<std::size_t>(state.range(0));
  CCRC<unsigned int> engine;
  // Reset only once: the loop never resets the engine, so each pass updates the value the pass
  // before left, and only the update over `size` bytes is timed.
  engine.reset();
  for (auto _ : state) {
    (engine.*path)(data.data(), size);
    // Giving the value to DoNotOptimize keeps the compiler from dropping the update as unused.
    benchmark::DoNotOptimize(engine.value());
  }
  // Bytes processed are iterations times the bytes of each pass; for example, 1000 passes over 256
  // KiB count 262,144,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
}

void BM_CrcByteTable(benchmark::State& state) {
  crcThroughput(state, &CCRC<unsigned int>::updateBytewise);
}

void BM_CrcSlicing(benchmark::State& state) {
  crcThroughput(state, &CCRC<unsigned int>::updateSlicing);
}

void BM_CrcCarryless(benchmark::State& state) {
  // An instance is made only to ask. The check comes before any timing, so a processor without the
  // instruction skips this benchmark with a message.
  if (!CCRC<unsigned int>().carrylessAvailable()) {
    state.SkipWithError("no carry-less multiplication on this processor");
    return;
  }
  crcThroughput(state, &CCRC<unsigned int>::updateCarryless);
}

void BM_CrcCarrylessWide(benchmark::State& state) {
  // This check is static, so no instance is needed.
  if (!CCRC<unsigned int>::carrylessWideAvailable()) {
    state.SkipWithError("no 512-bit carry-less multiplication on this processor");
    return;
  }
  crcThroughput(state, &CCRC<unsigned int>::updateCarrylessWide);
}

void BM_Md5(benchmark::State& state) {
  const auto& data = buffer();
  for (auto _ : state) {
    // A new engine in each iteration, so the time covers construction and finish as well as the 4
    // MiB update.
    CHashMD5 engine;
    engine.update(data.data(), static_cast<std::uint32_t>(data.size()));
    std::uint32_t digest[CHashMD5::kDigestWords];
    engine.finish(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}

void sha256Throughput(benchmark::State& state, Sha256::Path path) {
  const auto& data = buffer();
  for (auto _ : state) {
    // As with MD5, each iteration builds a new engine, fixed to the chosen path.
    Sha256 engine(path);
    engine.update(data.data(), data.size());
    std::uint32_t digest[Sha256::kDigestWords];
    engine.finish(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}

void BM_Sha256Portable(benchmark::State& state) {
  sha256Throughput(state, Sha256::Path::kPortable);
}

void BM_Sha256Extensions(benchmark::State& state) {
  if (!Sha256::shaExtensionsAvailable()) {
    state.SkipWithError("no SHA extensions on this processor");
    return;
  }
  sha256Throughput(state, Sha256::Path::kShaExtensions);
}

BENCHMARK(BM_CrcByteTable)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_CrcSlicing)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_CrcCarryless)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_CrcCarrylessWide)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_Md5);
BENCHMARK(BM_Sha256Portable);
BENCHMARK(BM_Sha256Extensions);

}  // namespace
}  // namespace Tallyroot
