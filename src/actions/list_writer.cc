#include "actions/list_writer.h"

#include <bit>

namespace Tallyroot {

static_assert(std::endian::native == std::endian::little,
              "lists are UTF-16 little-endian and are written from memory as they are");

bool ListWriter::writeLine(std::u16string_view line) {
  if (error_ != platform::kErrorSuccess) return false;
  platform::ErrorCode error = platform::kErrorSuccess;
  if (!file_->write(line.data(), static_cast<std::uint32_t>(line.size() * sizeof(char16_t)),
                    error)) {
    // A failure without a code still must not pass for success.
    error_ = error != platform::kErrorSuccess ? error : platform::kErrorIoDevice;
  }
  return error_ == platform::kErrorSuccess;
}

}  // namespace Tallyroot
