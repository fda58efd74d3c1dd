#include <windows.h>

#include "platform/console.h"

namespace Tallyroot::platform {
namespace {

// The console screen buffer, reached as "CONOUT$" so that progress text shows on screen even
// when standard output goes to a file. Text is written as UTF-16, without any code page.
class WindowsConsole final : public Console {
 public:
  explicit WindowsConsole(HANDLE console) : console_(console) {}
  ~WindowsConsole() override { ::CloseHandle(console_); }

  void markPosition() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(console_, &info)) mark_ = info.dwCursorPosition;
  }

  void write(std::u16string_view text) override {
    DWORD written = 0;
    ::WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  void blankFromMark(std::uint32_t cells) override {
    // The console fills row after row, so a progress text that wrapped is blanked completely.
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(console_, L' ', cells, mark_, &written);
    ::SetConsoleCursorPosition(console_, mark_);
  }

 private:
  HANDLE console_;
  COORD mark_{0, 0};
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
