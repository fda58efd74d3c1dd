// The digests of the program's MD5 variant as its tests take and compare them: from the
// one-message engine, and printed as the program prints them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "hash/md5.h"

namespace Tallyroot {

struct Md5Digest {
  std::uint32_t words[CHashMD5::kDigestWords];
  bool operator==(const Md5Digest&) const = default;
};

// The one-message engine's digest of the `length` bytes at `data`.
inline Md5Digest md5Of(const void* data, std::size_t length) {
  CHashMD5 engine;
  engine.update(data, static_cast<std::uint32_t>(length));
  Md5Digest digest;
  engine.finish(digest.words);
  return digest;
}

// The form in which the program prints a digest: the four words as numbers.
inline std::string printedMd5(const std::uint32_t* words) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x %08x %08x %08x", words[0], words[1], words[2], words[3]);
  return text;
}

}  // namespace Tallyroot
