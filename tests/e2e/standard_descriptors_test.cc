// A run started with standard input, output or error closed: nothing the run opens may take
// their place, so the results never land in a checksum list.
#include <gtest/gtest.h>
#include <unistd.h>

#include "child_setup.h"
#include "sandbox.h"

namespace e2e {
namespace {

class StandardDescriptorsTest : public Sandbox {};

TEST_F(StandardDescriptorsTest, ClosedDescriptorsNeverReceiveTheList) {
  if (targetIsWindows()) GTEST_SKIP() << "descriptor numbers are a POSIX matter";
  struct Case {
    const char* name;
    std::vector<int> closed;
  };
  const Case cases[] = {
      {"stdout", {STDOUT_FILENO}},
      {"stdin-stdout-stderr", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
      {"stdin-stdout", {STDIN_FILENO, STDOUT_FILENO}},
  };
  writeFile("u/a", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list inside the walked folder cannot be read by the run that writes it: an [e]
    // result that has no standard output to go to.
    const std::string list = std::string("u/") + c.name + ".lst";
    const RunResult stored =
        runPrepared({nativeProgram(), "u", "-i", "-checksum", "crc", "-store", hostPath(list)},
                    hostPath(), [&c] {
                      for (int fd : c.closed) ::close(fd);
                    });
    EXPECT_EQ(stored.exitCode, 0);
    const std::string text = fromUtf16le(readFile(list));
    EXPECT_EQ(text.substr(0, 16), "0*a|1|04db9bfa\r\n") << text;
    EXPECT_EQ(text.find("[e]"), std::string::npos) << text;
    EXPECT_EQ(readFile(list).size() % 2, 0u) << "the list is UTF-16 throughout";

    // The list stays one that a comparison can read.
    const RunResult compared =
        run({"u", sw("i"), sw("checksum"), "crc", sw("compare"), shown(list)});
    EXPECT_EQ(compared.exitCode, 0) << compared.out;
    EXPECT_EQ(compared.out.find("could not open"), std::string::npos) << compared.out;
  }
}

}  // namespace
}  // namespace e2e
