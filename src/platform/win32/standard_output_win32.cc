#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/standard_output.h"
#include "platform/win32/code_page_text.h"

namespace Tallyroot::platform {
namespace {

// Standard output through the C runtime's wide stream in text mode: the runtime converts the
// text to the code page of the locale selected at start and writes every line feed as carriage
// return and line feed, so a redirected file reads as the user's ordinary text files.
class WindowsStandardOutput final : public StandardOutput {
 public:
  WindowsStandardOutput()
      : characterDevice_(::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) {}

  bool isCharacterDevice() const override { return characterDevice_; }
  bool failed() const override { return failed_; }
  ErrorCode error() const override { return error_; }

  void write(std::u16string_view text) override {
    toCodePageText(text, converted_);
    // A failed write shows in the stream's error flag: the runtime buffers a redirected
    // stream (a full disk may show only when it flushes), and writing to a character device
    // it reports no error in its result at all.
    if (std::fputws(converted_.c_str(), stdout) == WEOF || std::ferror(stdout)) noteFailure();
  }

  void flush() override {
    if (std::fflush(stdout) == EOF || std::ferror(stdout)) noteFailure();
  }

 private:
  void noteFailure() {
    if (!failed_) {
      // The runtime keeps the system's code of its failed write; a failure it found by
      // itself has none and shows the last code the system gave.
      const unsigned long system = _doserrno;
      error_ = system != 0 ? static_cast<ErrorCode>(system) : ::GetLastError();
    }
    failed_ = true;
  }

  bool characterDevice_;
  bool failed_ = false;
  ErrorCode error_ = kErrorSuccess;
  std::wstring converted_;
};

}  // namespace

StandardOutput& standardOutput() {
  static WindowsStandardOutput output;
  return output;
}

}  // namespace Tallyroot::platform
