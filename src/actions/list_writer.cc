#include "actions/list_writer.h"

#include <bit>
#include <cstring>

namespace Tallyroot {

static_assert(std::endian::native == std::endian::little,
              "lists are UTF-16 little-endian and are written from memory as they are");

namespace {
constexpr std::size_t kFlushThreshold = 256 * 1024;
}

ListWriter::ListWriter(platform::File* file) : file_(file) {
  buffer_.reserve(kFlushThreshold + 65536 * 2);
}

ListWriter::~ListWriter() {
  flush();
}

bool ListWriter::writeLine(std::u16string_view line) {
  if (failed_) return false;
  const std::size_t at = buffer_.size();
  buffer_.resize(at + line.size() * sizeof(char16_t));
  std::memcpy(buffer_.data() + at, line.data(), line.size() * sizeof(char16_t));
  if (buffer_.size() >= kFlushThreshold) return flush();
  return true;
}

bool ListWriter::flush() {
  if (failed_) return false;
  if (buffer_.empty()) return true;
  platform::ErrorCode error = platform::kErrorSuccess;
  if (!file_->write(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()), error))
    failed_ = true;
  buffer_.clear();
  return !failed_;
}

}  // namespace Tallyroot
