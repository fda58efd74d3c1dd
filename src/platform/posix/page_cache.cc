/*
 * Reports whether a file range is in memory by mapping at most 256 pages of it and checking each
 * page's mincore bit.
 */
#include "platform/posix/page_cache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace Tallyroot::platform {

bool pagesCached(int fd, std::uint64_t offset, std::uint64_t length) {
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::uint64_t kMostPages = 256;
  // A mapping starts at a page boundary.
  const std::uint64_t start = offset / page * page;
  // Example with 4096-byte pages: offset 5000 and length 100 give start 4096 and length 1004,
  // which is one page; a larger range is cut to 1 MiB.
  length = std::min(length + (offset - start), kMostPages * page);
  // Length zero cannot be mapped.
  if (length == 0) return false;
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(start));
  if (map == MAP_FAILED) return false;
  unsigned char resident[kMostPages];
  const std::size_t pages = static_cast<std::size_t>((length + page - 1) / page);
  const bool cached =
      ::mincore(map, length, resident) == 0 &&
      std::all_of(resident, resident + pages, [](unsigned char r) { return r & 1; });
  ::munmap(map, length);
  return cached;
}

}  // namespace Tallyroot::platform
