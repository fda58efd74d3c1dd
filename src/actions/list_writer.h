// Writes the lines of a new checksum list: UTF-16 little-endian, no byte-order mark. Each
// line is written with one write call as soon as it is complete, so that a run that stops
// early, for whatever reason, leaves every finished line in the list and never half a one
// held back in memory. A failed write is remembered and reported, never taken for success.
#pragma once

#include <string_view>

#include "platform/error_codes.h"
#include "platform/file.h"

namespace Tallyroot {

class ListWriter {
 public:
  explicit ListWriter(platform::File* file) : file_(file) {}

  // False once any write to the list has failed.
  bool writeLine(std::u16string_view line);
  // The code of the write that failed.
  platform::ErrorCode error() const { return error_; }

 private:
  platform::File* file_;
  platform::ErrorCode error_ = platform::kErrorSuccess;
};

}  // namespace Tallyroot
