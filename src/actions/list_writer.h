// Writes the lines of a new checksum list: UTF-16 little-endian, no byte-order mark. Lines
// are collected and written in pieces of up to 64 KiB, since a write call for every line cost
// about a tenth of the time of a store of small files. So that the list on disk keeps up with
// the walk, what is collected is written as well once 50 ms passed since the last write, and
// whenever the caller asks (before a long read, at the end, when the run stops): a run that
// stops early leaves every finished line in the list and never half a one. A failed write is
// remembered and reported, never taken for success.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "hash/sha256.h"
#include "platform/error_codes.h"
#include "platform/file.h"

namespace Tallyroot {

class ListWriter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kPieceUnits = 32 * 1024;  // 64 KiB
  static constexpr Clock::duration kWriteInterval = std::chrono::milliseconds(50);

  explicit ListWriter(platform::File* file) : file_(file) { pending_.reserve(kPieceUnits); }

  // Takes a whole line. False once any write to the list has failed.
  bool writeLine(std::u16string_view line) { return writeLine(line, Clock::now()); }
  // The same at the time `now` (for tests).
  bool writeLine(std::u16string_view line, Clock::time_point now);
  // Writes every line taken so far. False once any write to the list has failed.
  bool flush();
  // The code of the write that failed.
  platform::ErrorCode error() const { return error_; }
  // The SHA-256 of the bytes written so far, 64 lowercase hex digits (empty once a write
  // failed): after the last flush, the digest of the whole list file.
  std::u16string contentsSha256();

 private:
  platform::File* file_;
  std::u16string pending_;  // whole lines not written yet
  Clock::time_point lastWrite_ = Clock::now();
  platform::ErrorCode error_ = platform::kErrorSuccess;
  Sha256 contents_;
};

}  // namespace Tallyroot
