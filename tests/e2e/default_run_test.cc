// The default run: every folder and file below the arguments in the fixed order, with path,
// length and checksum, redirected to a file or a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "over_long_chain.h"
#include "sandbox.h"

namespace e2e {
namespace {

class DefaultRunTest : public Sandbox {
 protected:
  // The names a run printed, relative to the sandbox, one per line, in order.
  std::vector<std::string> visited(const RunResult& result) const {
    std::vector<std::string> names;
    const std::string prefix = shown("") + (targetIsWindows() ? "\\" : "/");
    std::size_t start = 0;
    while (start < result.out.size()) {
      const std::size_t end = result.out.find('\n', start);
      const std::string line = result.out.substr(start, end - start);
      if (line.rfind(prefix, 0) == 0) {
        std::string name = line.substr(prefix.size());
        std::replace(name.begin(), name.end(), '\\', '/');
        names.push_back(name);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return names;
  }
};

TEST_F(DefaultRunTest, EachChecksumTypePrintsItsFormat) {
  makeFolder("data/B");
  writeFile("data/a.txt", "abc");
  writeFile("data/B/x.txt", "123456789");
  writeFile("data/c.txt", "");
  const std::string a = shown("data/a.txt"), b = shown("data/B"), x = shown("data/B/x.txt"),
                    c = shown("data/c.txt");
  EXPECT_EQ(run({shown("data"), sw("checksum"), "crc"}).out,
            a + "\n   -> length: 3 -> checksum: 031a73ae\n" + b + "\n" + x +
                "\n   -> length: 9 -> checksum: 0328b978\n" + c +
                "\n   -> length: 0 -> checksum: 00000000\n");
  EXPECT_EQ(run({"data"}).out,
            a + "\n   -> length: 3 -> checksum: 98500190 b04fd23c 7d3f96d6 727fe128\n" + b + "\n" +
                x + "\n   -> length: 9 -> checksum: 94e7f925 38453b32 1f18f585 0b4d621b\n" + c +
                "\n   -> length: 0 -> checksum: d98c1dd4 04b2008f 980980e9 7e42f8ec\n");
  EXPECT_EQ(
      run({"data", sw("checksum"), "none"}).out,
      a + "\n   -> length: 3\n" + b + "\n" + x + "\n   -> length: 9\n" + c + "\n   -> length: 0\n");
  const RunResult date = run({native("data/a.txt"), sw("checksum"), "date"});
  struct stat info;
  ASSERT_EQ(::stat(hostPath("data/a.txt").c_str(), &info), 0);
  const unsigned long long ticks =
      static_cast<unsigned long long>(info.st_mtim.tv_sec) * 10000000ull +
      info.st_mtim.tv_nsec / 100 + 116444736000000000ull;
  char modified[32];
  std::snprintf(modified, sizeof modified, "%llx", ticks);
  EXPECT_EQ(date.exitCode, 0);
  EXPECT_TRUE(date.out.rfind(a + "\n   -> length: 3 -> created: ", 0) == 0) << date.out;
  EXPECT_TRUE(date.out.ends_with(std::string(" -> modified: ") + modified + "\n")) << date.out;
}

TEST_F(DefaultRunTest, FolderContentsAreSortedCaseInsensitivelyAndVisitedDepthFirst) {
  for (const char* name :
       {"b", "A", "D", "_x", "[y", "a.txt", "a b", "a_b", "10", "9", "\xc3\x89t\xc3\xa9", "z"}) {
    writeFile(std::string("t/") + name, "");
  }
  makeFolder("t/a");
  writeFile("t/a/inner", "");
  const RunResult result = run({"t", sw("checksum"), "none"});
  EXPECT_EQ(result.exitCode, 0);
  // '[' and '_' lie between 'Z' and 'a', so they come before every letter once folded.
  const std::vector<std::string> expected = {
      "t/10",  "t/9",     "t/[y",  "t/_x", "t/A", "t/a", "t/a/inner",
      "t/a b", "t/a.txt", "t/a_b", "t/b",  "t/D", "t/z", "t/\xc3\x89t\xc3\xa9"};
  EXPECT_EQ(visited(result), expected) << result.out;
}

TEST_F(DefaultRunTest, FileArgumentsComeBeforeFolderArguments) {
  writeFile("dir/in.txt", "1");
  writeFile("single.txt", "22");
  const RunResult result = run({"dir", "single.txt", sw("checksum"), "none"});
  EXPECT_EQ(result.out, shown("single.txt") + "\n   -> length: 2\n" + shown("dir/in.txt") +
                            "\n   -> length: 1\n");
}

TEST_F(DefaultRunTest, TrailingSeparatorAndDotArguments) {
  writeFile("d/f", "x");
  const std::string expected = shown("d/f") + "\n   -> length: 1\n";
  EXPECT_EQ(run({native("d/"), sw("checksum"), "none"}).out, expected);
  EXPECT_EQ(run({native("./d/."), sw("checksum"), "none"}).out, expected);
  RunOptions inD;
  inD.workingDirectory = hostPath("d");
  EXPECT_EQ(run({".", sw("checksum"), "none"}, inD).out, expected);
}

TEST_F(DefaultRunTest, EmptyFolderPrintsNothing) {
  makeFolder("empty");
  const RunResult result = run({"empty"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
}

TEST_F(DefaultRunTest, PercentSignsInNamesArePrintedAsThey) {
  writeFile("p/100%s %i %x.txt", "abc");
  const RunResult result = run({"p", sw("checksum"), "none"});
  EXPECT_EQ(result.out, shown("p/100%s %i %x.txt") + "\n   -> length: 3\n");
}

TEST_F(DefaultRunTest, HiddenEntriesAreSkippedUnlessAsked) {
  writeFile("h/.secret", "1");
  writeFile("h/.dir/inside", "2");
  writeFile("h/plain", "3");
  EXPECT_EQ(visited(run({"h", sw("checksum"), "none"})), (std::vector<std::string>{"h/plain"}));
  EXPECT_EQ(visited(run({"h", sw("checksum"), "none", sw("hidden")})),
            (std::vector<std::string>{"h/.dir", "h/.dir/inside", "h/.secret", "h/plain"}));
  // A hidden argument itself is walked.
  EXPECT_EQ(visited(run({native("h/.dir"), sw("checksum"), "none"})),
            (std::vector<std::string>{"h/.dir/inside"}));
}

TEST_F(DefaultRunTest, FifoIsASystemEntryAndNeverBlocks) {
  if (targetIsWindows()) GTEST_SKIP() << "a FIFO is a POSIX entry";
  writeFile("s/file", "abc");
  ASSERT_EQ(::mkfifo(hostPath("s/pipe").c_str(), 0644), 0);
  EXPECT_EQ(visited(run({"s", sw("checksum"), "none"})), (std::vector<std::string>{"s/file"}));
  // With system entries asked for, the FIFO is listed. It has nothing to read: it is never
  // opened (no waiting for a writer), and its checksum is zeros in every run, so that a list
  // of an unchanged tree compares clean.
  const RunResult none = run({"s", sw("checksum"), "none", sw("system")});
  EXPECT_EQ(visited(none), (std::vector<std::string>{"s/file", "s/pipe"}));
  const RunResult md5 = run({"s", sw("system")});
  EXPECT_EQ(md5.exitCode, 0);
  EXPECT_NE(md5.out.find(shown("s/pipe") +
                         "\n   -> length: 0 -> checksum: 00000000 00000000 00000000 00000000\n"),
            std::string::npos)
      << md5.out;
  EXPECT_EQ(run({"s", sw("system"), sw("store"), "s.lst"}).exitCode, 0);
  EXPECT_TRUE(fromUtf16le(readFile("s.lst"))
                  .ends_with("\r\n0*pipe|0|00000000 00000000 00000000 00000000\r\n"));
  const RunResult compared = run({"s", sw("system"), sw("compare"), "s.lst", sw("status")});
  EXPECT_EQ(compared.exitCode, 0);
  EXPECT_EQ(compared.out, "");
}

TEST_F(DefaultRunTest, SymbolicLinksAreFollowedAndLoopsAreNotEntered) {
  writeFile("l/real/f", "abc");
  ASSERT_EQ(::symlink("real", hostPath("l/link").c_str()), 0);
  ASSERT_EQ(::symlink("..", hostPath("l/real/up").c_str()), 0);
  ASSERT_EQ(::symlink("f", hostPath("l/real/to-file").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", hostPath("l/real/dangling").c_str()), 0);
  const RunResult result = run({"l", sw("checksum"), "none"});
  EXPECT_EQ(result.exitCode, 0);
  // "up" leads back to l, which the walk is inside: listed, not entered. "link" is a second way
  // into "real", which is not an ancestor of it, so it is walked. A dangling link is no file.
  EXPECT_EQ(visited(result),
            (std::vector<std::string>{"l/link", "l/link/f", "l/link/to-file", "l/link/up", "l/real",
                                      "l/real/f", "l/real/to-file", "l/real/up"}))
      << result.out;
}

TEST_F(DefaultRunTest, UnreadableFileStopsTheRunUnlessIgnored) {
  // A list the run holds open without sharing cannot be digested by the same run.
  writeFile("u/a", "1");
  writeFile("u/z", "2");
  const RunResult stopped = run({"u", sw("store"), shown("u/m.lst")});
  EXPECT_EQ(stopped.exitCode, 255);
  EXPECT_EQ(stopped.out, "[e] " + shown("u/m.lst") + "\n");
  const RunResult ignored = run({"u", sw("store"), shown("u/n.lst"), sw("ignoreerror")});
  EXPECT_EQ(ignored.exitCode, 0);
  EXPECT_EQ(ignored.out, "[e] " + shown("u/n.lst") + "\n");
  EXPECT_NE(fromUtf16le(readFile("u/n.lst")).find("0*z|1|"), std::string::npos);
  // With a type that reads no file, the list gets an ordinary line.
  const RunResult none = run({"u", sw("store"), shown("u/o.lst"), sw("checksum"), "none"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(fromUtf16le(readFile("u/o.lst")),
            "0*a|1\r\n0*m.lst|" + std::to_string(readFile("u/m.lst").size()) + "\r\n0*n.lst|" +
                std::to_string(readFile("u/n.lst").size()) + "\r\n0*o.lst|0\r\n0*z|1\r\n");
}

TEST_F(DefaultRunTest, FolderThatCannotBeListedEndsTheRunEvenWithIgnoreError) {
  if (targetIsWindows()) GTEST_SKIP() << "the over-long path is built with POSIX calls";
  // A folder whose entries' full paths are longer than the program's limit of 32,767 UTF-16
  // units cannot be listed, whoever runs.
  makeFolder("deep");
  makeOverLongChainBelow(hostPath("deep"));
  if (HasFatalFailure()) return;
  writeFile("deep/zz-after", "x");
  const RunResult result = run({"deep", sw("checksum"), "none", sw("i")});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_NE(result.out.find("browsing folder '"), std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with("' failed (0x800700ce)\n")) << result.out;
  EXPECT_EQ(result.out.find("zz-after"), std::string::npos);
}

TEST_F(DefaultRunTest, NamesAnyByteStringCanHoldArePrintedAsTheyAre) {
  if (targetIsWindows()) GTEST_SKIP() << "such names exist on POSIX only";
  const std::string odd = "bad\xff\xfe|line\nfeed\\back:colon*?";
  writeFile("n/" + odd, "abc");
  const RunResult result = run({"n", sw("checksum"), "crc"});
  EXPECT_EQ(result.exitCode, 0);
  // Every byte as it is, but for the line feed, which would break the result line: it is
  // shown as its control picture U+240A.
  const std::string shownOdd =
      "bad\xff\xfe|line\xe2\x90\x8a"
      "feed\\back:colon*?";
  EXPECT_EQ(result.raw, hostPath("n/" + shownOdd) + "\n   -> length: 3 -> checksum: 031a73ae\n");
}

TEST_F(DefaultRunTest, LargeSparseFileHasItsFullLength) {
  const int fd = ::open(hostPath("big").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, (5ll << 30) + 7), 0);
  ::close(fd);
  const RunResult result = run({"big", sw("checksum"), "none"});
  EXPECT_EQ(result.out, shown("big") + "\n   -> length: 5368709127\n");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(DefaultRunTest, ResultsThatCannotBeWrittenFailTheRun) {
  if (targetIsWindows()) GTEST_SKIP() << "the full disk is simulated with a POSIX file size limit";
  for (int i = 0; i < 200; ++i) writeFile("many/file" + std::to_string(i), "x");
  RunOptions fullDisk;
  fullDisk.stdoutFile = hostPath("report.txt");
  fullDisk.fileSizeLimit = 2000;
  EXPECT_EQ(run({"many", sw("checksum"), "none"}, fullDisk).exitCode, 255);
  fullDisk.fileSizeLimit = 0;
  EXPECT_EQ(run({"many", sw("checksum"), "none"}, fullDisk).exitCode, 0);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(DefaultRunTest, DriveRootIsWalkedWithoutItsBackslash) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!targetIsWindows() || prefix == nullptr)
    GTEST_SKIP() << "needs the Windows program and its Wine prefix";
  // A drive letter of our own, mapped onto a sandbox folder, as Wine maps drives.
  writeFile("drive/a.txt", "1");
  writeFile("drive/sub/b.txt", "22");
  const std::string letter = std::string(prefix) + "/dosdevices/t:";
  ::unlink(letter.c_str());
  ASSERT_EQ(::symlink(hostPath("drive").c_str(), letter.c_str()), 0);
  const RunResult result = run({"t:\\", sw("checksum"), "none"});
  ::unlink(letter.c_str());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "t:\\a.txt\n   -> length: 1\nt:\\sub\nt:\\sub\\b.txt\n   -> length: 2\n");
}

}  // namespace
}  // namespace e2e
