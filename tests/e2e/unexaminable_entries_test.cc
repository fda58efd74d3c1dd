// Entries that a listing finds but cannot examine: the listing of their folder fails, as a
// folder error that stops the run, instead of the entries silently going missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "child_setup.h"
#include "sandbox.h"

namespace e2e {
namespace {

class UnexaminableEntriesTest : public Sandbox {};

TEST_F(UnexaminableEntriesTest, FolderWithoutSearchPermissionFailsItsListing) {
  if (targetIsWindows()) GTEST_SKIP() << "POSIX permission bits";
  const Unprivileged user = unprivileged();
  if (!user.available) GTEST_SKIP() << "running as root without setpriv to drop privileges";
  // A folder that can be read but not searched: its names can be listed, its entries cannot
  // be examined.
  writeFile("top/a", "1");
  writeFile("top/readonly/inside", "22");
  writeFile("top/z", "333");
  writeFile("alone/inside", "4444");
  for (const char* folder : {"", "top", "alone"})
    ASSERT_EQ(::chmod(hostPath(folder).c_str(), 0755), 0);
  for (const char* file : {"top/a", "top/readonly/inside", "top/z", "alone/inside"})
    ASSERT_EQ(::chmod(hostPath(file).c_str(), 0644), 0);
  ASSERT_EQ(::chmod(hostPath("top/readonly").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(hostPath("alone").c_str(), 0444), 0);

  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  const Case cases[] = {
      {{hostPath("alone")}, "browsing folder '" + hostPath("alone") + "/' failed (0x80070005)\n"},
      // A subfolder: the elements before it are visited, none after it, even with -i.
      {{hostPath("top"), "-i"},
       hostPath("top/a") + "\n   -> length: 1\n" + hostPath("top/readonly") + "\n" +
           "browsing folder '" + hostPath("top/readonly") + "' failed (0x80070005)\n"},
  };
  const std::string program = copyOfNativeProgram(hostPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::vector<std::string> argv = user.prefix;
    argv.push_back(program);
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.insert(argv.end(), {"-checksum", "none"});
    const RunResult result = runPrepared(argv, hostPath(), [] {});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, c.out);
  }
}

}  // namespace
}  // namespace e2e
