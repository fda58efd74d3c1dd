// Digests hashed side by side in vector lanes must be exactly those of the one-message engine
// for every length, on every path this processor has, whatever the mix of lengths in a batch.
#include "hash/md5_multibuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/md5_digest.h"
#include "support/random_bytes.h"

namespace Tallyroot {
namespace {

const char* nameOf(Md5Lanes lanes) {
  switch (lanes) {
    case Md5Lanes::kScalar:
      return "Scalar";
    case Md5Lanes::kAvx2:
      return "Avx2";
    case Md5Lanes::kAvx512:
      return "Avx512";
  }
  return "?";
}

class Md5MultiBufferTest : public ::testing::TestWithParam<Md5Lanes> {
 protected:
  void SetUp() override {
    if (!md5LanesAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the path";
  }

  // Hashes the messages in one batch on the path under test and checks every digest against
  // the one-message engine.
  void expectEngineDigests(const std::vector<Md5Message>& messages) {
    const auto digests = std::make_unique<std::uint32_t[][4]>(messages.size());
    md5Messages(messages.data(), messages.size(), digests.get(), GetParam());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const Md5Digest expected =
          md5Of(messages[i].data, static_cast<std::size_t>(messages[i].length));
      ASSERT_EQ(printedMd5(digests[i]), printedMd5(expected.words))
          << "message " << i << " of " << messages.size() << ", length " << messages[i].length;
    }
  }
};

TEST_P(Md5MultiBufferTest, ReferenceValuesIncludingTheLengthWithoutEndMarker) {
  const std::string a55(55, 'a'), a56(56, 'a'), a57(57, 'a'), a120(120, 'a');
  const std::vector<Md5Message> messages = {{"", 0},          {"abc", 3},       {a55.data(), 55},
                                            {a56.data(), 56}, {a57.data(), 57}, {a120.data(), 120}};
  const char* expected[] = {
      "d98c1dd4 04b2008f 980980e9 7e42f8ec", "98500190 b04fd23c 7d3f96d6 727fe128",
      "b67217ef 22a1f9df 95528535 65dfd04a", "52299795 49314d8c 0a8bedaa bb5988ca",
      "6d902b65 8496af60 b621bd4e 935ef374", "2dcf3696 470b6540 ac2a91f6 49968a2b"};
  std::uint32_t digests[6][4];
  md5Messages(messages.data(), messages.size(), digests, GetParam());
  for (std::size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(printedMd5(digests[i]), expected[i]) << messages[i].length << " bytes";
}

TEST_P(Md5MultiBufferTest, EveryLengthUpTo300InOneBatch) {
  // Each message starts at its own offset, most of them off word alignment.
  const auto bytes = randomBytes(400, 1);
  std::vector<Md5Message> messages;
  for (std::size_t length = 0; length <= 300; ++length)
    messages.push_back({bytes.data() + length % 97, length});
  expectEngineDigests(messages);
}

TEST_P(Md5MultiBufferTest, BatchesOfMixedLengthsRefillTheLanes) {
  const auto bytes = randomBytes(300000, 2);
  // Lengths of the class 56 modulo 64 side by side with lengths that take two tail blocks,
  // whole blocks only, empty messages and long ones, so that lanes end at different blocks.
  const std::vector<std::size_t> lengths = {56,  120, 184, 248, 4152, 0,    1,   55,    57,
                                            63,  64,  65,  119, 121,  127,  128, 4096,  4095,
                                            248, 56,  0,   312, 1000, 9999, 56,  65536, 120};
  struct Case {
    const char* what;
    std::vector<std::size_t> lengths;
  };
  std::vector<Case> cases = {
      {"in the listed order", lengths},
      {"one long message among short ones", {56, 120, 250000, 0, 56, 184, 57, 56, 3, 120, 56, 64}},
      {"fewer messages than lanes", {56, 120, 0}},
      {"all of the class 56 modulo 64", {}}};
  for (std::size_t i = 0; i < 40; ++i) cases.back().lengths.push_back(56 + 64 * (i % 7));
  std::mt19937 generator(3);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::size_t> shuffled = lengths;
    std::shuffle(shuffled.begin(), shuffled.end(), generator);
    cases.push_back({"shuffled", shuffled});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Md5Message> messages;
    std::size_t offset = 0;
    for (const std::size_t length : c.lengths) {
      messages.push_back({bytes.data() + offset % 1000, length});
      offset += 131;
    }
    expectEngineDigests(messages);
  }
}

TEST_P(Md5MultiBufferTest, RandomBatches) {
  const auto bytes = randomBytes(70000, 4);
  std::mt19937 generator(5);
  for (int batch = 0; batch < 50; ++batch) {
    std::vector<Md5Message> messages(1 + generator() % 40);
    for (Md5Message& message : messages) {
      const std::size_t length =
          generator() % 3 == 0 ? 56 + 64 * (generator() % 100) : generator() % 9000;
      message = {bytes.data() + generator() % 1000, length};
    }
    expectEngineDigests(messages);
  }
}

// A source whose messages come in bursts: after every `burst` messages it has none for one
// ask, as a worker's source has none while the walk has not moved on. Every message handed
// out must come back exactly once with its own digest, and lanes that fell idle must take
// the messages that come after a pause.
class BurstSource : public Md5MessageSource {
 public:
  BurstSource(const std::vector<Md5Message>& messages, std::size_t burst)
      : messages_(messages), burst_(burst), digests_(messages.size()), returned_(messages.size()) {}
  bool next(Md5Message& message, void*& tag) override {
    if (next_ == messages_.size()) return false;
    if (++asks_ % (burst_ + 1) == 0) return false;  // none just now
    message = messages_[next_];
    tag = &digests_[next_++];
    return true;
  }
  void done(void* tag, const std::uint32_t digest[4]) override {
    const std::size_t index =
        static_cast<std::size_t>(static_cast<Md5Digest*>(tag) - digests_.data());
    ++returned_[index];
    std::copy(digest, digest + 4, digests_[index].words);
  }
  std::size_t handedOut() const { return next_; }
  const Md5Digest& digest(std::size_t i) const { return digests_[i]; }
  int returned(std::size_t i) const { return returned_[i]; }

 private:
  const std::vector<Md5Message>& messages_;
  std::size_t burst_;
  std::size_t next_ = 0;
  std::size_t asks_ = 0;
  std::vector<Md5Digest> digests_;
  std::vector<int> returned_;
};

TEST_P(Md5MultiBufferTest, StreamTakesMessagesThatComeAfterAPause) {
  const auto bytes = randomBytes(70000, 6);
  std::mt19937 generator(7);
  std::vector<Md5Message> messages(300);
  for (Md5Message& message : messages) {
    const std::size_t length =
        generator() % 5 == 0 ? 4000 + generator() % 60000 : generator() % 3000;
    message = {bytes.data() + generator() % 1000, length};
  }
  for (const std::size_t burst : {1u, 3u, 17u, 1000u}) {
    SCOPED_TRACE("burst " + std::to_string(burst));
    BurstSource source(messages, burst);
    // As a worker does: hash until every lane is idle, then again while messages are left.
    for (int round = 0; round < 1000 && source.handedOut() < messages.size(); ++round)
      md5Stream(source, GetParam());
    ASSERT_EQ(source.handedOut(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      ASSERT_EQ(source.returned(i), 1) << "message " << i;
      const Md5Digest expected =
          md5Of(messages[i].data, static_cast<std::size_t>(messages[i].length));
      ASSERT_EQ(printedMd5(source.digest(i).words), printedMd5(expected.words)) << "message " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Md5MultiBufferTest,
                         ::testing::Values(Md5Lanes::kScalar, Md5Lanes::kAvx2, Md5Lanes::kAvx512),
                         [](const ::testing::TestParamInfo<Md5Lanes>& info) {
                           return std::string(nameOf(info.param));
                         });

}  // namespace
}  // namespace Tallyroot
