// A comparison without a new list reads only files the stored list holds: a new file has
// nothing to be compared with, so reading it, even ahead of the walk on another thread, is
// wasted time (minutes for a large one). Checked by the bytes the program read: a process's
// read counter in /proc includes those of its children once they have been waited for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "sandbox.h"

namespace e2e {
namespace {

long long bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

class CompareReadsTest : public Sandbox {
 protected:
  // Sparse, so that making it costs nothing while reading it would take seconds.
  static constexpr long long kNewFileSize = 4LL << 30;

  void makeNewFile(const std::string& relative, long long size = kNewFileSize) {
    writeFile(relative, "");
    ASSERT_EQ(::truncate(hostPath(relative).c_str(), size), 0);
  }

  // Compares `tree` with the list and checks that the new file was not read.
  void expectOnlyReported(const std::string& tree, const std::string& list,
                          const std::string& newFile, long long newFileSize = kNewFileSize,
                          long long storedBytes = 0) {
    const long long before = bytesReadSoFar();
    ASSERT_GE(before, 0) << "no read counter in /proc/self/io";
    const RunResult result = run({tree, sw("compare"), shown(list)});
    const long long read = bytesReadSoFar() - before;
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, "[+] " + shown(newFile) + "\n");
    EXPECT_LT(read, storedBytes + newFileSize / 4) << "the new file was read";
  }
};

TEST_F(CompareReadsTest, NewLargeFileAgainstAnEmptyList) {
  writeFile("empty.lst", "");
  makeNewFile("t/new.bin");
  expectOnlyReported("t", "empty.lst", "t/new.bin");
}

TEST_F(CompareReadsTest, NewLargeFileAmongStoredOnes) {
  // Stored files before the new one keep the walk busy long enough for any thread that reads
  // ahead to reach the new file; stored files after it and in a folder below are read and
  // match, the new one is only reported.
  for (int i = 0; i < 20; ++i) writeFile("t/a" + std::to_string(10 + i), std::string(1 << 20, 'a'));
  writeFile("t/sub/z.txt", "xyz");
  writeFile("t/z.txt", std::string(120, 'z'));
  ASSERT_EQ(run({"t", sw("store"), shown("t.lst")}).exitCode, 0);
  makeNewFile("t/new.bin");
  expectOnlyReported("t", "t.lst", "t/new.bin");
}

TEST_F(CompareReadsTest, NewLargeFileInAFolderListedAhead) {
  // While one thread reads the large file, the other reads on into the folders after it,
  // listed ahead: the new file in one of them, between stored ones, is still only reported.
  constexpr long long kLarge = 48 << 20;
  writeFile("t/a/large", std::string(kLarge, 'a'));
  // Small enough to lie within the bytes read ahead of the walk.
  constexpr long long kSize = 24 << 20;
  for (const char* folder : {"b", "c", "d"}) {
    writeFile(std::string("t/") + folder + "/a.txt", "a");
    writeFile(std::string("t/") + folder + "/z.txt", std::string(70000, 'z'));
  }
  ASSERT_EQ(run({"t", sw("store"), shown("t.lst")}).exitCode, 0);
  makeNewFile("t/c/new.bin", kSize);
  expectOnlyReported("t", "t.lst", "t/c/new.bin", kSize, kLarge);
}

}  // namespace
}  // namespace e2e
