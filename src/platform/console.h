// The console that shows the transient progress text, separate from standard output so
// that progress stays visible when the results are redirected.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace Tallyroot::platform {

class Console {
 public:
  virtual ~Console() = default;
  // Takes the current cursor position as the start of the progress text.
  virtual void markPosition() = 0;
  // Writes text at the cursor.
  virtual void write(std::u16string_view text) = 0;
  // Blanks `cells` characters from the marked position and puts the cursor back there.
  virtual void blankFromMark(std::uint32_t cells) = 0;
};

// What a process without a console gets: progress text goes nowhere, and nothing fails.
class SilentConsole final : public Console {
 public:
  void markPosition() override {}
  void write(std::u16string_view) override {}
  void blankFromMark(std::uint32_t) override {}
};

// The process's console; when there is none, a console that shows nothing.
std::unique_ptr<Console> openConsole();

}  // namespace Tallyroot::platform
