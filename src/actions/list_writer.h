// Writes the lines of a new checksum list: UTF-16 little-endian, no byte-order mark. Lines
// are collected in a buffer and written in large pieces; a failed write is remembered and
// reported, never taken for success.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/error_codes.h"
#include "platform/file.h"

namespace Tallyroot {

class ListWriter {
 public:
  explicit ListWriter(platform::File* file);
  ~ListWriter();

  // False once any write to the list has failed.
  bool writeLine(std::u16string_view line);
  // Writes what is buffered; false when the list could not be written completely.
  bool flush();
  bool failed() const { return failed_; }

 private:
  platform::File* file_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

}  // namespace Tallyroot
