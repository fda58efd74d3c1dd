// Entries that a listing finds but cannot examine: the listing of their folder fails, as a
// folder error that stops the run, instead of the entries silently going missing. A link
// whose target cannot be examined is no such entry: the link itself is there, a system entry
// that cannot be followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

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

TEST_F(UnexaminableEntriesTest, LinksThatCannotBeFollowedAreSystemEntriesThatCompareClean) {
  if (targetIsWindows()) GTEST_SKIP() << "POSIX links and permission bits";
  const Unprivileged user = unprivileged();
  if (!user.available) GTEST_SKIP() << "running as root without setpriv to drop privileges";
  // Three links that cannot be followed, among ordinary elements: one to nothing, one to
  // itself, and one into a folder that the user running the program may not search.
  writeFile("t/a", "1");
  writeFile("t/sub/b", "22");
  writeFile("t/z", "333");
  writeFile("locked/secret", "4444");
  const std::string lockedTarget = hostPath("locked/secret");
  ASSERT_EQ(::symlink("nowhere", hostPath("t/dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop", hostPath("t/loop").c_str()), 0);
  ASSERT_EQ(::symlink(lockedTarget.c_str(), hostPath("t/locked").c_str()), 0);
  makeFolder("lists");
  for (const char* folder : {"", "t", "t/sub"})
    ASSERT_EQ(::chmod(hostPath(folder).c_str(), 0755), 0);
  for (const char* file : {"t/a", "t/sub/b", "t/z"})
    ASSERT_EQ(::chmod(hostPath(file).c_str(), 0644), 0);
  ASSERT_EQ(::chmod(hostPath("lists").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(hostPath("locked").c_str(), 0), 0);

  // A link has the length of its own target text; nothing is read, so a checksum is zeros.
  struct Link {
    const char* name;
    std::string length;
  };
  const Link links[] = {
      {"dangling", "7"}, {"locked", std::to_string(lockedTarget.size())}, {"loop", "4"}};
  struct Case {
    std::vector<std::string> switches;
    std::string checksum;
    std::string ending;  // what follows the length in a link's line; "-": the times of date
  };
  const Case cases[] = {
      {{}, "md5", ""},
      {{"-i"}, "md5", ""},
      {{"-nofollow"}, "crc", ""},
      {{"-system"}, "md5", "|00000000 00000000 00000000 00000000"},
      {{"-system", "-i"}, "crc", "|00000000"},
      {{"-system", "-nofollow"}, "sha256", "|" + std::string(64, '0')},
      {{"-system"}, "none", ""},
      {{"-system", "-nofollow", "-i"}, "date", "-"},
  };
  const std::string program = copyOfNativeProgram(hostPath());
  const auto runAs = [&](std::vector<std::string> arguments) {
    std::vector<std::string> argv = user.prefix;
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runPrepared(argv, hostPath(), [] {});
  };
  int number = 0;
  for (const Case& c : cases) {
    const bool system =
        std::find(c.switches.begin(), c.switches.end(), "-system") != c.switches.end();
    std::string trace = c.checksum;
    for (const std::string& s : c.switches) trace += " " + s;
    SCOPED_TRACE(trace);
    const std::string list = hostPath("lists/" + std::to_string(++number) + ".lst");
    std::vector<std::string> store = {hostPath("t"), "-store",   list,
                                      "-checksum",   c.checksum, "-status"};
    store.insert(store.end(), c.switches.begin(), c.switches.end());
    const RunResult stored = runAs(store);
    EXPECT_EQ(stored.exitCode, 0) << stored.out;
    EXPECT_EQ(stored.out, "");
    const std::string lines = fromUtf16le(readFile("lists/" + std::to_string(number) + ".lst"));
    EXPECT_NE(lines.find("0*a|1"), std::string::npos) << lines;
    EXPECT_NE(lines.find("0*z|3"), std::string::npos) << lines;
    for (const Link& link : links) {
      const std::string key = std::string("0*") + link.name + "|";
      const std::size_t at = lines.find(key);
      if (!system) {
        EXPECT_EQ(at, std::string::npos) << lines;
        continue;
      }
      ASSERT_NE(at, std::string::npos) << lines;
      const std::string line = lines.substr(at, lines.find("\r\n", at) - at);
      if (c.ending == "-") {
        EXPECT_TRUE(line.starts_with(key + link.length + "|")) << line;
      } else {
        EXPECT_EQ(line, key + link.length + c.ending);
      }
    }
    // The unchanged tree compared with its own list: nothing to report.
    std::vector<std::string> compare = {hostPath("t"), "-compare", list,
                                        "-checksum",   c.checksum, "-status"};
    compare.insert(compare.end(), c.switches.begin(), c.switches.end());
    const RunResult compared = runAs(compare);
    EXPECT_EQ(compared.exitCode, 0) << compared.out;
    EXPECT_EQ(compared.out, "");
  }
}

}  // namespace
}  // namespace e2e
