#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/progress_line.h"

namespace Tallyroot::platform {
namespace {

std::size_t cellsOf(std::u16string_view text) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    cells += cellWidth(c);
  }
  return cells;
}

// The console screen buffer, reached as "CONOUT$" so that progress text shows on screen even
// when standard output goes to a file. Text is written as UTF-16, without any code page.
//
// The progress text is kept on the row where it starts: it is redrawn from the marked
// position, cut to the room left on that row, whenever it grows. A text that wrapped would
// scroll the screen once it reached the bottom, which moves it away from the remembered
// start, so blanking from there would miss it and leave rows of it between the results.
class WindowsConsole final : public Console {
 public:
  explicit WindowsConsole(HANDLE console) : console_(console) {}
  ~WindowsConsole() override { ::CloseHandle(console_); }

  void markPosition() override {
    line_.clear();
    shown_ = 0;
  }

  void write(std::u16string_view text) override {
    // The progress text starts where the cursor is when its first piece comes, which is
    // after anything standard output wrote since the mark.
    if (line_.empty() && shown_ == 0) takeCursorAsMark();
    while (!text.empty()) {
      const std::size_t newline = text.find(u'\n');
      line_.append(text.substr(0, newline));
      redraw();
      if (newline == std::u16string_view::npos) break;
      // A finished line stays; the next one starts below it.
      DWORD written = 0;
      ::WriteConsoleW(console_, L"\n", 1, &written, nullptr);
      markPosition();
      takeCursorAsMark();
      text.remove_prefix(newline + 1);
    }
  }

  void blankFromMark(std::uint32_t) override {
    // Only what this console drew is blanked, and only then is the cursor put back: results
    // that standard output wrote since the mark stay where they are.
    if (shown_ == 0) {
      line_.clear();
      return;
    }
    blank(shown_);
    ::SetConsoleCursorPosition(console_, mark_);
    line_.clear();
    shown_ = 0;
  }

 private:
  void takeCursorAsMark() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(console_, &info)) mark_ = info.dwCursorPosition;
  }

  // Columns left on the marked row.
  std::size_t room() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(console_, &info) || info.dwSize.X <= mark_.X) return 0;
    return static_cast<std::size_t>(info.dwSize.X - mark_.X);
  }

  void blank(std::size_t cells) {
    if (cells == 0) return;
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(console_, L' ', static_cast<DWORD>(cells), mark_, &written);
  }

  void redraw() {
    const std::u16string fitted = fitProgressLine(line_, room());
    const std::size_t cells = cellsOf(fitted);
    ::SetConsoleCursorPosition(console_, mark_);
    DWORD written = 0;
    ::WriteConsoleW(console_, fitted.data(), static_cast<DWORD>(fitted.size()), &written, nullptr);
    // A shorter text than before leaves the rest of the old one: blank it.
    if (cells < shown_) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (::GetConsoleScreenBufferInfo(console_, &info)) {
        DWORD blanked = 0;
        ::FillConsoleOutputCharacterW(console_, L' ', static_cast<DWORD>(shown_ - cells),
                                      info.dwCursorPosition, &blanked);
      }
    }
    shown_ = std::max(shown_, cells);
  }

  HANDLE console_;
  COORD mark_{0, 0};
  std::u16string line_;    // the progress text since the mark, uncut
  std::size_t shown_ = 0;  // cells drawn on the marked row since the mark, at most
};

}  // namespace

std::unique_ptr<Console> openConsole() {
  const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
  // Without a console (a batch job with no window) there is no progress, and no error either.
  if (console == INVALID_HANDLE_VALUE) return std::make_unique<SilentConsole>();
  return std::make_unique<WindowsConsole>(console);
}

}  // namespace Tallyroot::platform
