// The figures of -progress, made from counts and from time points handed in.
#include "actions/progress_figures.h"

#include <gtest/gtest.h>

#include <string>

namespace Tallyroot {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string narrow(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

TEST(ProgressFiguresTest, AmountsAndDurations) {
  const std::vector<std::pair<double, std::string>> amounts = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {56.7 * 1048576, "56.7 MiB"},
      {1099511627776.0 * 2048, "2048.0 TiB"},
  };
  for (const auto& [bytes, text] : amounts) EXPECT_EQ(formatByteAmount(bytes), text) << bytes;
  const std::vector<std::pair<std::uint64_t, std::string>> durations = {
      {0, "0:00"},     {59, "0:59"},      {80, "1:20"},
      {3599, "59:59"}, {3600, "1:00:00"}, {90061, "25:01:01"},
  };
  for (const auto& [secs, text] : durations) EXPECT_EQ(formatDuration(secs), text) << secs;
}

TEST(ProgressFiguresTest, ListShareAndTimeLeft) {
  const ProgressFigures::Clock::time_point start{};
  ProgressFigures figures(start);
  EXPECT_EQ(narrow(figures.text(start)), "[0 files | 0 B] ");
  std::uint64_t listRead = 0;
  figures.followList(1000, [&listRead] { return listRead; });
  figures.fileDone(3 * 1048576);
  figures.fileDone(0);
  listRead = 250;
  // A quarter of the list in 10 s: 30 s left.
  EXPECT_EQ(narrow(figures.text(start + seconds(10))),
            "[2 files | 3.0 MiB | 307.2 KiB/s | list 25% | 0:30 left] ");
  // Before a second has passed there is no estimate, and at the end of the list neither.
  ProgressFigures early(start);
  early.followList(1000, [&listRead] { return listRead; });
  EXPECT_EQ(narrow(early.text(start + milliseconds(500))), "[0 files | 0 B | 0 B/s | list 25%] ");
  listRead = 1200;  // read ahead of a list that grew: never more than all of it
  EXPECT_EQ(narrow(figures.text(start + seconds(20))),
            "[2 files | 3.0 MiB | 153.6 KiB/s | list 100%] ");
  // A list of unknown length (a pipe) shows no share.
  ProgressFigures piped(start);
  piped.followList(0, [] { return std::uint64_t{5}; });
  EXPECT_EQ(narrow(piped.text(start + seconds(1))), "[0 files | 0 B | 0 B/s] ");
}

TEST(ProgressFiguresTest, TextIsMadeAgainOnlyAfterTheRefresh) {
  const ProgressFigures::Clock::time_point start{};
  ProgressFigures figures(start);
  EXPECT_EQ(narrow(figures.text(start)), "[0 files | 0 B] ");
  figures.fileDone(10);
  EXPECT_EQ(narrow(figures.text(start + ProgressFigures::kRefresh - milliseconds(1))),
            "[0 files | 0 B] ");
  EXPECT_EQ(narrow(figures.text(start + ProgressFigures::kRefresh)).substr(0, 16),
            "[1 file | 10 B |");
}

}  // namespace
}  // namespace Tallyroot
