// Whether bytes of a file are in the page cache, asked without reading them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tallyroot::platform {

// Whether the bytes from `offset` on, up to `length` of them and at most 256 pages, of the file
// open as `fd` are all in memory. Mapping the file and asking mincore(2) reads nothing and
// touches no file time; a range that cannot be mapped counts as not in memory.
bool pagesCached(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace Tallyroot::platform
