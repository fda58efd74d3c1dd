// Tells the system that a file will be read soon, so that it starts fetching the file's first
// bytes from the disk in the background. A digest that blocks on one uncached small file after
// another keeps only as many reads in flight as it has threads; hints for the files it reads
// next keep the disk busy meanwhile. A hint is advice only: it reads nothing into the program
// and changes nothing that is read.
#pragma once

#include <cstdint>
#include <string_view>

namespace Tallyroot::platform {

// At most this many bytes from the start of a file are hinted; the system reads ahead on its
// own once a larger file is being read.
inline constexpr std::uint64_t kReadHintLimit = 256 * 1024;

// Hints that the first `length` bytes (at most kReadHintLimit) of the regular file at `path`
// will be read soon, unless they are all in memory already. True when a read from the disk was
// asked for: some of those bytes were not in memory. With `unlessCached` false the hint is
// given without that question, which costs more than the hint itself (a mapping of the file),
// and the answer is true whenever it was given. The file is opened without blocking and
// closed again; anything but a regular file, and a file that cannot be opened, is left alone
// (false). Where the system takes no such advice, nothing is done (false).
bool hintWillRead(std::u16string_view path, std::uint64_t length, bool unlessCached = true);

}  // namespace Tallyroot::platform
