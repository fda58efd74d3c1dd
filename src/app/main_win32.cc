// The program's entry point on Windows: the arguments arrive as UTF-16, just as the program
// keeps its text.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "platform/interruption.h"

int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  Tallyroot::platform::installInterruptionHandlers();
  std::vector<std::u16string> arguments;
  try {
    for (int i = 1; i < argc; ++i) {
      arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    }
  } catch (const std::bad_alloc&) {
    // Not even the arguments fit in memory: a failed run, not an abort.
    std::fputs("tallyroot: out of memory\n", stderr);
    return -1;
  }
  // -1 is the exit code of every failure; a shell shows it as 255.
  const int code = Tallyroot::runDriver(arguments);
  // The run stopped and put its output in order; now it ends as the interruption asked.
  if (Tallyroot::platform::interruptionRequested()) Tallyroot::platform::endAsInterrupted();
  return code;
}
