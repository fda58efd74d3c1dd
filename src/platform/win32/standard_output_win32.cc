#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/standard_output.h"

namespace Tallyroot::platform {
namespace {

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Standard output through the C runtime's wide stream in text mode: the runtime converts the
// text to the code page of the locale selected at start and writes every line feed as carriage
// return and line feed, so a redirected file reads as the user's ordinary text files.
class WindowsStandardOutput final : public StandardOutput {
 public:
  WindowsStandardOutput()
      : characterDevice_(::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) {}

  bool isCharacterDevice() const override { return characterDevice_; }
  bool failed() const override { return failed_; }

  void write(std::u16string_view text) override {
    // The runtime stops writing at the first character that its code page cannot hold, so
    // such characters become '?' here, one for each character (a surrogate pair is one).
    converted_.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t unit = text[i];
      if (unit < 0x80 && unit != 0) {
        converted_.push_back(static_cast<wchar_t>(unit));
      } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        converted_.push_back(L'?');
        ++i;
      } else {
        converted_.push_back(representable(unit) ? static_cast<wchar_t>(unit) : L'?');
      }
    }
    // A failed write shows in the stream's error flag: the runtime buffers a redirected
    // stream (a full disk may show only when it flushes), and writing to a character device
    // it reports no error in its result at all.
    if (std::fputws(converted_.c_str(), stdout) == WEOF || std::ferror(stdout)) failed_ = true;
  }

  void flush() override {
    if (std::fflush(stdout) == EOF || std::ferror(stdout)) failed_ = true;
  }

 private:
  // True when the code page holds the character itself. The runtime's conversion falls back
  // on a look-alike for many others (an omega becomes O, an e with acute e in code page 1251),
  // which would show a name that does not exist; only a character that converts back to
  // itself is written as it is.
  static bool representable(char16_t unit) {
    if (unit == 0 || isHighSurrogate(unit) || isLowSurrogate(unit)) return false;
    char bytes[MB_LEN_MAX];
    const int length = std::wctomb(bytes, static_cast<wchar_t>(unit));
    if (length <= 0) return false;
    wchar_t back = 0;
    return std::mbtowc(&back, bytes, static_cast<std::size_t>(length)) == length &&
           back == static_cast<wchar_t>(unit);
  }

  bool characterDevice_;
  bool failed_ = false;
  std::wstring converted_;
};

}  // namespace

StandardOutput& standardOutput() {
  static WindowsStandardOutput output;
  return output;
}

}  // namespace Tallyroot::platform
