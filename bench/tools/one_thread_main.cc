// The program with every file digested by the walk itself, for benchmarks that compare the
// parallel run with the one-thread run on the same machine.
#include <string>
#include <vector>

#include "checksum/file_digest.h"
#include "driver/run_driver.h"
#include "platform/posix/name_encoding.h"

int main(int argc, char** argv) {
  Tallyroot::setDigestWorkerCountForTesting(0);
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) {
    const bool isSwitch = argv[i][0] == '-';
    arguments.push_back(isSwitch ? Tallyroot::platform::decodeText(argv[i])
                                 : Tallyroot::platform::decodePath(argv[i]));
  }
  const int code = Tallyroot::runDriver(arguments);
  return code == Tallyroot::kExitFailure ? 255 : code;
}
