// Paths longer than the system takes in one call (PATH_MAX): the program reaches them folder
// by folder, so that only its own limit of 32,767 UTF-16 units applies. The trees are built
// with mkdirat and openat, since shell tools fail on such paths too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "child_setup.h"
#include "sandbox.h"

namespace e2e {
namespace {

// Compares texts of many kilobytes, showing only where they first differ.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at < 80 ? 0 : at - 80;
  return ::testing::AssertionFailure()
         << "the texts differ from byte " << at << " (lengths " << actual.size() << " and "
         << expected.size() << ")\n  actual:   ..." << actual.substr(from, 200)
         << "\n  expected: ..." << expected.substr(from, 200);
}

class LongPathsTest : public Sandbox {
 protected:
  // Makes `levels` nested folders called `name` below the sandbox folder `top`, and a file
  // "f" holding "abc" in the deepest one.
  void makeDeepTree(const std::string& top, int levels, const std::string& name) {
    makeFolder(top);
    int fd = ::open(hostPath(top).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < levels; ++level) {
      ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0) << level;
      const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(fd);
      ASSERT_GE(next, 0) << level;
      fd = next;
    }
    const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ::close(fd);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "abc", 3), 3);
    ::close(file);
  }

  // Runs the native program with few descriptors allowed, so that a walk that held one per
  // folder level would fail.
  RunResult runWithFewDescriptors(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), nativeProgram());
    return runPrepared(arguments, hostPath(), [] {
      const rlimit limit{64, 64};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    });
  }
};

TEST_F(LongPathsTest, DeepTreesAreStoredComparedAndPrinted) {
  if (targetIsWindows()) GTEST_SKIP() << "PATH_MAX is a POSIX limit";
  struct Case {
    const char* name;
    int levels;
    std::string folderName;
  };
  const Case cases[] = {
      {"2036 levels of one letter", 2036, "a"},
      {"17 levels of 250-byte names", 17, std::string(250, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = "deep" + std::to_string(c.levels);
    makeDeepTree(top, c.levels, c.folderName);
    if (HasFatalFailure()) return;

    std::string expectedList;
    std::string relative;       // as the list holds it
    std::string deepestFolder;  // as the program shows it
    for (int level = 0; level < c.levels; ++level) {
      relative += (level == 0 ? "" : "\\") + c.folderName;
      deepestFolder += "/" + c.folderName;
      expectedList += "0*" + relative + "||\r\n";
    }
    expectedList += "0*" + relative + "\\f|3|98500190 b04fd23c 7d3f96d6 727fe128\r\n";
    const std::string deepestFile = hostPath(top) + deepestFolder + "/f";
    ASSERT_GE(deepestFile.size(), 4096u) << "the tree must go beyond PATH_MAX";

    const std::string list = hostPath(top + ".lst");
    const RunResult stored = runWithFewDescriptors({top, "-store", list});
    EXPECT_EQ(stored.exitCode, 0);
    EXPECT_TRUE(sameText(stored.out, ""));
    EXPECT_TRUE(sameText(fromUtf16le(readFile(top + ".lst")), expectedList));

    const RunResult compared = runWithFewDescriptors({top, "-compare", list});
    EXPECT_EQ(compared.exitCode, 0);
    EXPECT_TRUE(sameText(compared.out, ""));

    // The deepest file as an argument of its own, and the printed results of the tree.
    const std::string fileResult = deepestFile + "\n   -> length: 3 -> checksum: 031a73ae\n";
    const RunResult file = runWithFewDescriptors({deepestFile, "-checksum", "crc"});
    EXPECT_EQ(file.exitCode, 0);
    EXPECT_TRUE(sameText(file.out, fileResult));
    const RunResult printed = runWithFewDescriptors({top, "-checksum", "crc"});
    EXPECT_EQ(printed.exitCode, 0);
    const std::string printedEnd = hostPath(top) + deepestFolder + "\n" + fileResult;
    EXPECT_TRUE(sameText(
        printed.out.substr(printed.out.size() - std::min(printed.out.size(), printedEnd.size())),
        printedEnd));

    // Removed here, since the sandbox's own clean-up walks with a descriptor per level.
    EXPECT_EQ(std::system(("rm -rf '" + hostPath(top) + "'").c_str()), 0);
  }
}

// The number of lines of a list file, and its last line (UTF-16 little-endian, CR LF), read
// piecewise: the list of a tree this deep holds half a gigabyte.
struct ListShape {
  std::size_t lines = 0;
  std::string lastLine;  // as UTF-8, without its line end
};
ListShape shapeOfList(const std::string& hostPath) {
  ListShape shape;
  std::ifstream in(hostPath, std::ios::binary);
  std::string chunk(1 << 20, '\0');
  std::string tail;  // the bytes since the last line end
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i + 1 < got; i += 2) {
      tail.append(chunk, i, 2);
      if (chunk[i] == '\n' && chunk[i + 1] == 0) {
        ++shape.lines;
        shape.lastLine = tail.substr(0, tail.size() - 4);
        tail.clear();
      }
    }
  }
  shape.lastLine = fromUtf16le(shape.lastLine);
  return shape;
}

// A tree as deep as the path limit allows: 16,000 nested folders "d", 31,999 units of
// relative path to the deepest. The walk holds the folders it is inside on a stack of its own:
// one that recursed once per level ran out of stack after some 5,700 levels.
TEST_F(LongPathsTest, TreeAsDeepAsThePathLimitAllowsIsStoredAndCompared) {
  if (targetIsWindows()) {
    // Wine turns every path of the Windows program into a Linux one name by name, at a cost
    // that grows faster than the depth: a store of this tree had reached some 1,200 levels
    // after four and a half minutes.
    GTEST_SKIP() << "Wine cannot walk 16,000 levels in reasonable time";
  }
  constexpr int kLevels = 16000;
  makeDeepTree("deepest", kLevels, "d");
  if (HasFatalFailure()) return;
  const std::string list = native("deepest.lst");

  const RunResult stored = run({"deepest", sw("store"), list, sw("checksum"), "crc"});
  EXPECT_EQ(stored.exitCode, 0) << stored.out.substr(0, 400);
  // One line per folder and one for the file, the last the deepest file's.
  const ListShape shape = shapeOfList(hostPath("deepest.lst"));
  EXPECT_EQ(shape.lines, static_cast<std::size_t>(kLevels + 1));
  std::string deepestFile = "0*d";
  for (int level = 1; level < kLevels; ++level) deepestFile += "\\d";
  EXPECT_EQ(shape.lastLine, deepestFile + "\\f|3|031a73ae");

  const RunResult compared = run({"deepest", sw("compare"), list, sw("checksum"), "crc"});
  EXPECT_EQ(compared.exitCode, 0);
  EXPECT_TRUE(sameText(compared.out, ""));

  // Removed here, since the sandbox's own clean-up walks with a descriptor per level.
  EXPECT_EQ(std::system(("rm -rf '" + hostPath("deepest") + "'").c_str()), 0);
}

}  // namespace
}  // namespace e2e
