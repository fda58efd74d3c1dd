// Throughput of MD5 over many small messages, as a tree of small files gives them: one message
// after another on the scalar engine against 8 lanes (AVX2) and 16 lanes (AVX-512).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "hash/md5_multibuffer.h"

namespace Tallyroot {
namespace {

// 256 messages of 4096 bytes make 1,048,576 bytes of input in each iteration.
constexpr std::size_t kMessages = 256;
constexpr std::size_t kMessageSize = 4096;

const std::vector<unsigned char>& messageBytes() {
  // Seeded with 7 and built on first use, so every lane count hashes the same bytes.
  static const std::vector<unsigned char> bytes = [] {
    std::mt19937 generator(7);
    std::vector<unsigned char> random(kMessages * kMessageSize);
    for (auto& byte : random) byte = static_cast<unsigned char>(generator());
    return random;
  }();
  return bytes;
}

void md5ManyMessages(benchmark::State& state, Md5Lanes lanes) {
  // Checked before any setup, so a processor without the path skips with a message.
  if (!md5LanesAvailable(lanes)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  const auto& bytes = messageBytes();
  std::vector<Md5Message> messages;
  // Each message is a view into the shared buffer at i * 4096, with no copy. For example, message
  // 3 starts at byte 12,288.
  for (std::size_t i = 0; i < kMessages; ++i)
    messages.push_back({bytes.data() + i * kMessageSize, kMessageSize});
  // One four-word digest per message, allocated once outside the timed loop.
  const auto digests = std::make_unique<std::uint32_t[][4]>(kMessages);
  for (auto _ : state) {
    md5Messages(messages.data(), messages.size(), digests.get(), lanes);
    benchmark::DoNotOptimize(digests.get());
    // ClobberMemory makes the digest stores count as observed, so the hashing cannot be removed.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

void BM_Md5Messages4KiBScalar(benchmark::State& state) {
  md5ManyMessages(state, Md5Lanes::kScalar);
}

void BM_Md5Messages4KiBAvx2(benchmark::State& state) {
  md5ManyMessages(state, Md5Lanes::kAvx2);
}

void BM_Md5Messages4KiBAvx512(benchmark::State& state) {
  md5ManyMessages(state, Md5Lanes::kAvx512);
}

BENCHMARK(BM_Md5Messages4KiBScalar);
BENCHMARK(BM_Md5Messages4KiBAvx2);
BENCHMARK(BM_Md5Messages4KiBAvx512);

}  // namespace
}  // namespace Tallyroot
