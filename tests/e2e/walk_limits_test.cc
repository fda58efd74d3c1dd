// -nofollow and -onefilesystem: links to folders and folders on other file systems are seen
// but not entered.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "sandbox.h"

namespace e2e {
namespace {

class WalkLimitsTest : public Sandbox {
 protected:
  // The elements a printing run shows, relative to the sandbox, with '/' between levels.
  std::vector<std::string> visited(const std::vector<std::string>& arguments) const {
    const RunResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    std::vector<std::string> paths;
    const std::string prefix = shown("x").substr(0, shown("x").size() - 1);
    std::size_t at = 0;
    while (at < result.out.size()) {
      const std::size_t end = result.out.find('\n', at);
      std::string line = result.out.substr(at, end - at);
      at = end + 1;
      if (line.empty() || line.rfind("   ->", 0) == 0) continue;
      if (line.rfind(prefix, 0) == 0) line = line.substr(prefix.size());
      for (char& c : line) c = c == '\\' ? '/' : c;
      paths.push_back(line);
    }
    return paths;
  }
};

TEST_F(WalkLimitsTest, NoFollowLeavesLinksToFoldersUnentered) {
  // A web of links: to a sibling, back to the parent and to the top, and one to a file.
  writeFile("w/a/file", "1");
  writeFile("w/b/real/x", "22");
  ASSERT_EQ(::symlink("../b", hostPath("w/a/toB").c_str()), 0);
  ASSERT_EQ(::symlink("../a", hostPath("w/b/toA").c_str()), 0);
  ASSERT_EQ(::symlink("..", hostPath("w/b/up").c_str()), 0);
  ASSERT_EQ(::symlink(".", hostPath("w/self").c_str()), 0);
  ASSERT_EQ(::symlink("file", hostPath("w/a/fileLink").c_str()), 0);
  const std::vector<std::string> base = {"w", sw("checksum"), "none"};
  std::vector<std::string> noFollow = base;
  noFollow.push_back(sw("nofollow"));
  const std::vector<std::string> followed = visited(base);
  if (targetIsWindows() && followed == visited(noFollow)) {
    GTEST_SKIP() << "Wine does not report these symbolic links as reparse points";
  }
  // Without -system a link to a folder is skipped like any other system entry; a link to a
  // file is still a file.
  EXPECT_EQ(visited(noFollow), (std::vector<std::string>{"w/a", "w/a/file", "w/a/fileLink", "w/b",
                                                         "w/b/real", "w/b/real/x"}));
  // With -system the links are listed, and none is entered.
  noFollow.push_back(sw("system"));
  EXPECT_EQ(visited(noFollow),
            (std::vector<std::string>{"w/a", "w/a/file", "w/a/fileLink", "w/a/toB", "w/b",
                                      "w/b/real", "w/b/real/x", "w/b/toA", "w/b/up", "w/self"}));
  // Without the option the links are followed (down to the loops the walk refuses).
  EXPECT_NE(std::find(followed.begin(), followed.end(), "w/a/toB/real/x"), followed.end());
}

TEST_F(WalkLimitsTest, OneFileSystemLeavesOtherFileSystemsUnentered) {
  if (targetIsWindows()) {
    GTEST_SKIP() << "Wine shows the whole Linux tree as the one volume Z:";
  }
  // A folder of our own on another file system, reached through a link.
  std::string other = "/dev/shm/tallyroot-e2e-XXXXXX";
  struct stat sandboxInfo;
  struct stat otherInfo;
  if (::mkdtemp(other.data()) == nullptr)
    GTEST_SKIP() << "no /dev/shm to use as a second file system";
  const auto removeOther = [&] { std::filesystem::remove_all(other); };
  if (::stat(hostPath().c_str(), &sandboxInfo) != 0 || ::stat(other.c_str(), &otherInfo) != 0 ||
      sandboxInfo.st_dev == otherInfo.st_dev) {
    removeOther();
    GTEST_SKIP() << "/dev/shm is on the same file system as the sandbox";
  }
  std::ofstream(other + "/inside") << "x";
  writeFile("m/here", "1");
  ASSERT_EQ(::symlink(other.c_str(), hostPath("m/shm").c_str()), 0);
  const std::vector<std::string> base = {"m", sw("checksum"), "none"};
  EXPECT_EQ(visited(base), (std::vector<std::string>{"m/here", "m/shm", "m/shm/inside"}));
  std::vector<std::string> one = base;
  one.push_back(sw("onefilesystem"));
  EXPECT_EQ(visited(one), (std::vector<std::string>{"m/here", "m/shm"}));
  removeOther();
}

TEST_F(WalkLimitsTest, NoFollowNeverWalksAFolderSwappedForALinkAfterItsListing) {
  if (targetIsWindows()) GTEST_SKIP() << "the swap is preloaded into the native program";
  // t/sub becomes a link to the outside folder as soon as t/a is opened: after t was listed,
  // before the walk goes into t/sub. With one thread that order is certain, and the swapped
  // folder is that folder's error. With the lister, whichever thread opens t/a first makes the
  // swap, so the lister may have listed the real t/sub just before it; then its contents are
  // walked as listed, which is as safe. Either way nothing outside the tree may be listed.
  writeFile("t/a/f", "1");
  writeFile("t/sub/g", "2");
  writeFile("outside/secret", "3");
  for (const char* threads : {"1", "2", "4"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    if (exists("t/sub.aside")) {
      std::filesystem::remove(hostPath("t/sub"));
      std::filesystem::rename(hostPath("t/sub.aside"), hostPath("t/sub"));
    }
    std::filesystem::remove(hostPath("t.lst"));
    RunOptions options;
    options.environment = {std::string("LD_PRELOAD=") + TALLYROOT_FOLDER_SWAP_SHIM,
                           "TALLYROOT_SWAP_TRIGGER=a", "TALLYROOT_SWAP_FOLDER=" + hostPath("t/sub"),
                           "TALLYROOT_SWAP_TARGET=" + hostPath("outside")};
    const RunResult result = run(
        {"t", sw("nofollow"), sw("checksum"), "none", sw("threads"), threads, sw("store"), "t.lst"},
        options);
    ASSERT_TRUE(exists("t/sub.aside")) << "the swap did not happen";
    const std::string lines = fromUtf16le(readFile("t.lst"));
    EXPECT_EQ(lines.find("secret"), std::string::npos) << lines;
    if (std::string(threads) == "1" || result.exitCode != 0) {
      EXPECT_EQ(result.exitCode, 255);
      EXPECT_NE(result.out.find(shown("t/sub")), std::string::npos) << result.out;
    } else {
      EXPECT_NE(lines.find("sub\\g"), std::string::npos) << lines;
    }
  }
}

}  // namespace
}  // namespace e2e
