#pragma once

#include <cstdint>

#include "platform/record_head.h"

namespace Tallyroot::platform {

// Seconds and nanoseconds since 1970 as 100-ns ticks since 1601-01-01 UTC; 0 stays 0 for a
// time the file system does not know.
inline FileTime fileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
  constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000LL;
  const std::int64_t ticks = seconds * 10000000LL + nanoseconds / 100 + kTicksFrom1601To1970;
  return FileTime::fromTicks(ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks));
}

}  // namespace Tallyroot::platform
