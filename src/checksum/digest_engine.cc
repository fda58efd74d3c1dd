/*
 * Wraps the crc, md5 and sha256 hashers behind the DigestEngine interface and chooses one for each
 * checksum type. makeDigestEngine gives a fresh engine for a type, or null where the type reads no
 * contents. Each engine's another() makes a new engine of its own type. Only the crc engine can
 * hash two halves of a file separately and then join them. sideBySideLanes says how many files of
 * a type are hashed at once.
 */
#include "checksum/digest_engine.h"

#include "hash/crc32.h"
#include "hash/md5.h"
#include "hash/md5_multibuffer.h"
#include "hash/sha256.h"

namespace Tallyroot {
namespace {

class CrcEngine final : public DigestEngine {
 public:
  void reset() override { crc_.reset(); }
  void update(const unsigned char* data, std::uint32_t size) override { crc_.update(data, size); }
  void finish(std::uint32_t* checksum) override {
    // The crc fills only word 0, so words 1 to 3 are zeroed to leave every checksum word set.
    checksum[0] = crc_.value();
    checksum[1] = checksum[2] = checksum[3] = 0;
  }
  // The crc starts at 0 and is not inverted: a register carries on by the second half's
  // length (see CCRC::concatenated).
  bool joinsHalves() const override { return true; }
  std::unique_ptr<DigestEngine> another() const override { return std::make_unique<CrcEngine>(); }
  void joinSecondHalf(const DigestEngine& second, std::uint64_t secondLength) override {
    // The cast relies on `second` being a CrcEngine, as made by another() on an engine of this
    // type.
    const unsigned int secondValue = static_cast<const CrcEngine&>(second).crc_.value();
    // The register is reloaded with the combined value, so finish() then writes the crc of the
    // first half followed by the second.
    crc_.reset(CCRC<unsigned int>::concatenated(crc_.value(), secondValue, secondLength));
  }

 private:
  CCRC<unsigned int> crc_;
};

class Md5Engine final : public DigestEngine {
 public:
  void reset() override { md5_.reset(); }
  void update(const unsigned char* data, std::uint32_t size) override { md5_.update(data, size); }
  void finish(std::uint32_t* checksum) override { md5_.finish(checksum); }
  std::unique_ptr<DigestEngine> another() const override { return std::make_unique<Md5Engine>(); }

 private:
  CHashMD5 md5_;
};

class Sha256Engine final : public DigestEngine {
 public:
  void reset() override { sha256_.reset(); }
  void update(const unsigned char* data, std::uint32_t size) override {
    sha256_.update(data, size);
  }
  void finish(std::uint32_t* checksum) override { sha256_.finish(checksum); }
  std::unique_ptr<DigestEngine> another() const override {
    return std::make_unique<Sha256Engine>();
  }

 private:
  Sha256 sha256_;
};

}  // namespace

std::unique_ptr<DigestEngine> makeDigestEngine(ChecksumType type) {
  switch (type) {
    case ChecksumType::kCrc:
      return std::make_unique<CrcEngine>();
    case ChecksumType::kMd5:
      return std::make_unique<Md5Engine>();
    case ChecksumType::kSha256:
      return std::make_unique<Sha256Engine>();
    case ChecksumType::kDate:  // types that read no contents have no engine
    case ChecksumType::kNone:
      return nullptr;
  }
  // Reached only for a value outside the named enumerators.
  return nullptr;
}

std::size_t sideBySideLanes(ChecksumType type) {
  // The lanes are md5's own (md5Stream); every other type hashes one file at a time.
  return type == ChecksumType::kMd5 ? static_cast<std::size_t>(bestMd5Lanes()) : 1;
}

}  // namespace Tallyroot
