#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/error_mapping.h"
#include "platform/posix/name_encoding.h"
#include "platform/posix/write_all.h"
#include "platform/standard_output.h"

namespace Tallyroot::platform {
namespace {

// Standard output as UTF-8 with names as their original bytes, buffered; a terminal gets
// control characters from names shown as '?'.
class PosixStandardOutput final : public StandardOutput {
 public:
  PosixStandardOutput() {
    struct stat info;
    characterDevice_ = ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
    target_ = ::isatty(STDOUT_FILENO) ? OutputTarget::kTerminal : OutputTarget::kFileSystem;
    buffer_.reserve(kFlushThreshold * 2);
  }
  ~PosixStandardOutput() override { flush(); }

  bool isCharacterDevice() const override { return characterDevice_; }
  bool failed() const override { return failed_; }
  ErrorCode error() const override { return error_; }

  void write(std::u16string_view text) override {
    appendEncodedText(buffer_, text, target_);
    if (buffer_.size() >= kFlushThreshold) flush();
  }

  void flush() override {
    ErrorCode error = kErrorSuccess;
    const auto writeSome = [](const char* next, std::size_t left) {
      return ::write(STDOUT_FILENO, next, left);
    };
    // On failure the run goes on, but cannot end as a success.
    if (!writeAll(writeSome, buffer_.data(), buffer_.size(), error)) {
      if (!failed_) error_ = error;
      failed_ = true;
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kFlushThreshold = 64 * 1024;
  bool characterDevice_ = false;
  bool failed_ = false;
  ErrorCode error_ = kErrorSuccess;
  OutputTarget target_ = OutputTarget::kFileSystem;
  std::string buffer_;
};

}  // namespace

StandardOutput& standardOutput() {
  static PosixStandardOutput output;
  return output;
}

}  // namespace Tallyroot::platform
