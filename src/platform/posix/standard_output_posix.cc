#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/error_mapping.h"
#include "platform/posix/name_encoding.h"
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
    std::size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t put = ::write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        if (!failed_) error_ = errorCodeFromErrno(errno);
        failed_ = true;  // the run goes on, but cannot end as a success
        break;
      }
      done += static_cast<std::size_t>(put);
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

void writeStandardError(std::u16string_view text) {
  std::string bytes;
  appendEncodedText(bytes, text, OutputTarget::kFileSystem);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // nowhere left to tell
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace Tallyroot::platform
