// Standard output: the results of a run, in the platform's text encoding.
#pragma once

#include <memory>
#include <string_view>

#include "platform/error_codes.h"

namespace Tallyroot::platform {

class StandardOutput {
 public:
  virtual ~StandardOutput() = default;
  // True when standard output is a character device (a terminal, or the null device).
  virtual bool isCharacterDevice() const = 0;
  virtual void write(std::u16string_view text) = 0;
  virtual void flush() = 0;
  // True once text could not be written (a full disk): the results are incomplete.
  virtual bool failed() const = 0;
  // The code of the first write that failed.
  virtual ErrorCode error() const = 0;
};

// The process's standard output. Text written to it is kept in order with everything else
// the process writes there.
StandardOutput& standardOutput();

}  // namespace Tallyroot::platform
