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

// A console takes UTF-16 text as it is: every name shows as it is named, whatever the code
// page. Any other standard output goes through the C runtime's wide stream in text mode: the
// runtime converts the text to the code page of the locale selected at start and writes every
// line feed as carriage return and line feed, so a redirected file reads as the user's
// ordinary text files.
class WindowsStandardOutput final : public StandardOutput {
 public:
  WindowsStandardOutput()
      : handle_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        characterDevice_(::GetFileType(handle_) == FILE_TYPE_CHAR),
        console_(characterDevice_ && isConsole(handle_)) {}

  bool isCharacterDevice() const override { return characterDevice_; }
  bool failed() const override { return failed_; }
  ErrorCode error() const override { return error_; }

  void write(std::u16string_view text) override {
    if (console_) {
      writeToConsole(text);
      return;
    }
    toCodePageText(text, converted_);
    // A failed write shows in the stream's error flag: the runtime buffers a redirected
    // stream (a full disk may show only when it flushes), and writing to a character device
    // it reports no error in its result at all.
    if (std::fputws(converted_.c_str(), stdout) == WEOF || std::ferror(stdout)) noteFailure();
  }

  void flush() override {
    if (console_) return;  // nothing is held back on the way to a console
    if (std::fflush(stdout) == EOF || std::ferror(stdout)) noteFailure();
  }

 private:
  static bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
  }

  void writeToConsole(std::u16string_view text) {
    // The console takes at most what fits its buffer in one call; pieces of a few thousand
    // units always fit.
    constexpr std::size_t kPiece = 8192;
    while (!text.empty() && !failed_) {
      std::u16string_view piece = text.substr(0, kPiece);
      // A character of two units is never split between two calls.
      if (piece.size() < text.size() && piece.back() >= 0xD800 && piece.back() <= 0xDBFF) {
        piece.remove_suffix(1);
      }
      DWORD written = 0;
      if (!::WriteConsoleW(handle_, piece.data(), static_cast<DWORD>(piece.size()), &written,
                           nullptr) ||
          written == 0) {
        failed_ = true;
        error_ = ::GetLastError();
        return;
      }
      text.remove_prefix(written);
    }
  }

  void noteFailure() {
    if (!failed_) {
      // The runtime keeps the system's code of its failed write; a failure it found by
      // itself has none and shows the last code the system gave.
      const unsigned long system = _doserrno;
      error_ = system != 0 ? static_cast<ErrorCode>(system) : ::GetLastError();
    }
    failed_ = true;
  }

  HANDLE handle_;
  bool characterDevice_;
  bool console_;  // writes go to the console itself, as UTF-16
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
