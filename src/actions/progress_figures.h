// The figures the -progress option adds in front of the progress text: files and bytes read
// so far, the rate since the start and, in a comparison, how much of the stored list is read
// and an estimate of the time left, as "[1234 files | 56.7 MiB | 12.3 MiB/s | list 45% |
// 1:20 left] ". The text is made again at most every kRefresh, so that a walk through many
// small files spends next to nothing on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Tallyroot {

class ProgressFigures {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRefresh{150};

  explicit ProgressFigures(Clock::time_point started = Clock::now()) : started_(started) {}

  // A file was read through.
  void fileDone(std::uint64_t bytes) {
    ++files_;
    bytes_ += bytes;
  }
  // The stored list compared with: its length and how many of its bytes are read so far. A
  // length of 0 (a list that comes through a pipe) shows no share and no estimate.
  void followList(std::uint64_t listBytes, std::function<std::uint64_t()> listBytesRead) {
    listBytes_ = listBytes;
    listBytesRead_ = std::move(listBytesRead);
  }

  // The figures as of `now`, made again when the last ones are older than kRefresh.
  std::u16string_view text(Clock::time_point now = Clock::now());

 private:
  void compose(Clock::time_point now);

  Clock::time_point started_;
  Clock::time_point composed_{};
  bool everComposed_ = false;
  std::uint64_t files_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t listBytes_ = 0;
  std::function<std::uint64_t()> listBytesRead_;
  std::u16string text_;
};

// A count of bytes as "56.7 MiB" (B, KiB, MiB, GiB, TiB; one decimal above bytes).
std::string formatByteAmount(double bytes);
// A duration in whole seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string formatDuration(std::uint64_t seconds);

}  // namespace Tallyroot
