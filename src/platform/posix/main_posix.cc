// The program's entry point on POSIX: arguments are bytes, decoded like file names so that
// any path can be given and found again exactly.
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "platform/posix/name_encoding.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Tallyroot::platform::decodePath(argv[i]));
  const int code = Tallyroot::runDriver(arguments);
  return code == Tallyroot::kExitFailure ? 255 : code;
}
