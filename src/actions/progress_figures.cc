/*
 * Composes the -progress text from the counts fileDone collects. When a list is followed, it also
 * uses the list's length and a callback that gives its bytes read. text() composes again only on
 * the first call or when kRefresh has passed since the last composition; otherwise it returns the
 * cached text_. formatByteAmount and formatDuration produce the amounts and times in the text.
 */
#include "actions/progress_figures.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Tallyroot {

std::string formatByteAmount(double bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  // Divides until the amount is below 1024 or the unit is TiB: 3145728 bytes divide twice to 3.0
  // and show as "3.0 MiB". Larger amounts stay in TiB.
  while (bytes >= 1024.0 && unit + 1 < std::size(kUnits)) {
    bytes /= 1024.0;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    // Plain bytes show no decimal, as in "512 B".
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
  }
  return text;
}

std::string formatDuration(std::uint64_t seconds) {
  char text[32];
  // Example: 3725 seconds give 1 hour, 2 minutes and 5 seconds, shown as "1:02:05"; 125 seconds
  // give "2:05". Hours have no upper limit.
  const unsigned long long hours = seconds / 3600;
  const unsigned minutes = static_cast<unsigned>(seconds / 60 % 60);
  const unsigned rest = static_cast<unsigned>(seconds % 60);
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", hours, minutes, rest);
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", minutes, rest);
  }
  return text;
}

std::u16string_view ProgressFigures::text(Clock::time_point now) {
  if (!everComposed_ || now - composed_ >= kRefresh) {
    compose(now);
    composed_ = now;
    everComposed_ = true;
  }
  return text_;
}

void ProgressFigures::compose(Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - started_).count();
  std::string line = "[" + std::to_string(files_) + (files_ == 1 ? " file | " : " files | ") +
                     formatByteAmount(static_cast<double>(bytes_));
  // A zero elapsed time leaves the rate out instead of dividing by zero.
  if (seconds > 0) line += " | " + formatByteAmount(static_cast<double>(bytes_) / seconds) + "/s";
  if (listBytes_ > 0 && listBytesRead_) {
    // Clamping to the list's length keeps the share at 100% or less, even if the callback reports
    // more bytes than the length.
    const std::uint64_t read = std::min(listBytesRead_(), listBytes_);
    const double share = static_cast<double>(read) / static_cast<double>(listBytes_);
    line += " | list " + std::to_string(static_cast<unsigned>(share * 100.0)) + "%";
    // An estimate needs some of the list behind it, and a second of run, to mean anything.
    if (share > 0.0 && share < 1.0 && seconds >= 1.0) {
      // The estimate assumes the pace so far continues: 30 s for 25% of the list gives 30 × 0.75 /
      // 0.25 = 90 s, shown as "1:30 left". Adding 0.5 rounds to the nearest second.
      const double left = seconds * (1.0 - share) / share;
      line += " | " + formatDuration(static_cast<std::uint64_t>(left + 0.5)) + " left";
    }
  }
  line += "] ";
  // The composed text is ASCII, so each char widens to one UTF-16 unit.
  text_.assign(line.begin(), line.end());
}

}  // namespace Tallyroot
