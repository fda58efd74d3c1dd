// A walk that stops early (a file it cannot read, a folder it cannot list, a new list that
// cannot be written) has checked only what it reached: a comparison reports the elements
// really missing before the stop, and nothing after it. And a failure says why: the list
// that cannot be written with its error code, standard output that cannot be written with
// one line on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "over_long_chain.h"
#include "sandbox.h"
#include "started_program.h"

namespace e2e {
namespace {

class EarlyStopTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (targetIsWindows()) GTEST_SKIP() << "the stops are made with POSIX means";
  }

  // A tree stored in old.lst, then changed: "a" is gone (really missing, before any stop)
  // and "c" will be where the walk stops; "d", "e" and "e/f" exist after it.
  void storeTreeThenRemoveA() {
    for (const char* name : {"t/a", "t/b", "t/c/x", "t/d", "t/e/f"}) writeFile(name, name);
    for (int i = 0; i < 300; ++i) writeFile("t/g/file" + std::to_string(1000 + i), "g");
    ASSERT_EQ(run({"t", "-store", shown("old.lst")}).exitCode, 0);
    ::unlink(hostPath("t/a").c_str());
  }

  // "c" becomes a file that cannot be digested, whoever runs: a link to a file whose listed
  // length (0) is not what reading it gives.
  void makeCUnreadable() {
    ASSERT_EQ(std::system(("rm -rf '" + hostPath("t/c") + "'").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/status", hostPath("t/c").c_str()), 0);
  }

  // Below "c" a chain of folders whose full path grows longer than the 32,767 units a path may
  // have.
  void makeCUnlistable() { makeOverLongChainBelow(hostPath("t/c")); }
};

TEST_F(EarlyStopTest, NothingAfterTheStopIsReportedMissing) {
  enum class Stop { kUnreadableFile, kUnlistableFolder, kFullDisk };
  struct Case {
    const char* name;
    Stop stop;
    bool storing;
  };
  const Case cases[] = {
      {"unreadable file, compare", Stop::kUnreadableFile, false},
      {"unreadable file, compare and store", Stop::kUnreadableFile, true},
      {"unlistable folder, compare", Stop::kUnlistableFolder, false},
      {"unlistable folder, compare and store", Stop::kUnlistableFolder, true},
      {"full disk under the new list, compare and store", Stop::kFullDisk, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf '" + hostPath("t") + "'").c_str()), 0);
    ::unlink(hostPath("old.lst").c_str());
    storeTreeThenRemoveA();
    std::vector<std::string> arguments = {"t", "-compare", shown("old.lst")};
    const std::string newList = "new" + std::to_string(++number) + ".lst";
    if (c.storing) arguments.insert(arguments.end(), {"-store", shown(newList)});
    RunOptions options;
    std::string stopResult;
    switch (c.stop) {
      case Stop::kUnreadableFile:
        makeCUnreadable();
        stopResult = "[e] " + shown("t/c") + "\n";
        break;
      case Stop::kUnlistableFolder:
        makeCUnlistable();
        stopResult = "' failed (0x800700ce)\n";
        break;
      case Stop::kFullDisk:
        // Room for a few lines of the new list only; the limit fails a write with EFBIG.
        options.fileSizeLimit = 2048;
        stopResult = "could not create the checksum file '" + shown(newList) + "' (0x2000001b)\n";
        break;
    }
    const RunResult result = run(arguments, options);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_TRUE(result.out.starts_with("[-] " + shown("t/a") + "\n")) << result.out;
    EXPECT_TRUE(result.out.ends_with(stopResult)) << result.out;
    EXPECT_EQ(result.out.find("[-] ", 1), std::string::npos) << result.out;
  }
}

TEST_F(EarlyStopTest, ListThatCannotBeWrittenIsReportedWithItsCode) {
  for (int i = 0; i < 300; ++i) writeFile("t/file" + std::to_string(1000 + i), "x");
  RunOptions fullDisk;
  fullDisk.fileSizeLimit = 2048;
  const RunResult result = run({"t", "-store", shown("full.lst"), "-checksum", "none"}, fullDisk);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out,
            "could not create the checksum file '" + shown("full.lst") + "' (0x2000001b)\n");
}

TEST_F(EarlyStopTest, ListThatCannotBeWrittenIsReportedWithItsCodeOnTheConsoleToo) {
  for (int i = 0; i < 300; ++i) writeFile("t/file" + std::to_string(1000 + i), "x");
  StartOptions options;
  options.workingDirectory = root_;
  options.terminal = true;
  options.stdoutToTerminal = true;
  options.fileSizeLimit = 2048;
  StartedProgram program(
      {nativeProgram(), "t", "-store", hostPath("full.lst"), "-checksum", "none"}, options);
  const int status = program.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255);
  // The terminal shows line feeds as carriage return and line feed.
  EXPECT_NE(program.terminalBytes().find("could not create the checksum file '" +
                                         shown("full.lst") + "' (0x2000001b)\r\n"),
            std::string::npos)
      << program.terminalBytes();
}

// The program with standard output on `stdoutFd` or into `stdoutFile`; its standard error.
struct Ended {
  int status = 0;
  std::string errors;
};

class FailedStandardOutputTest : public EarlyStopTest {
 protected:
  Ended runWithOutput(StartOptions options) {
    options.workingDirectory = root_;
    options.stderrFile = hostPath("errors.txt");
    StartedProgram program({nativeProgram(), "t", "-checksum", "none"}, options);
    Ended ended;
    ended.status = program.wait();
    ended.errors = readFile("errors.txt");
    return ended;
  }
};

TEST_F(FailedStandardOutputTest, ClosedPipeEndsTheRunAsAFailureWithOneLineOnStandardError) {
  for (int i = 0; i < 50; ++i) writeFile("t/file" + std::to_string(i), "x");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The reader is gone before the first write, as when `head` has read its line.
  ::close(ends[0]);
  StartOptions options;
  options.stdoutFd = ends[1];
  const Ended ended = runWithOutput(options);
  ::close(ends[1]);
  ASSERT_TRUE(WIFEXITED(ended.status)) << "killed by signal " << WTERMSIG(ended.status);
  EXPECT_EQ(WEXITSTATUS(ended.status), 255);
  EXPECT_EQ(ended.errors, "tallyroot: standard output: (0x20000020)\n");
}

TEST_F(FailedStandardOutputTest, FullDiskUnderTheResultsSaysSoOnStandardError) {
  for (int i = 0; i < 3000; ++i) writeFile("t/file" + std::to_string(i), "x");
  StartOptions options;
  options.stdoutFile = hostPath("results.txt");
  options.fileSizeLimit = 4096;
  const Ended ended = runWithOutput(options);
  ASSERT_TRUE(WIFEXITED(ended.status));
  EXPECT_EQ(WEXITSTATUS(ended.status), 255);
  EXPECT_EQ(ended.errors, "tallyroot: standard output: (0x2000001b)\n");
}

}  // namespace
}  // namespace e2e
