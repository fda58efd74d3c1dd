// A run interrupted from outside (Ctrl-C, a termination request, the terminal going away)
// stops between two elements, leaves every finished line in the new list, erases its
// progress text and then dies by the same signal, so that whoever started it stops too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>

#include "sandbox.h"
#include "started_program.h"

namespace e2e {
namespace {

class InterruptionTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (targetIsWindows()) GTEST_SKIP() << "signals are sent to the POSIX program only";
  }

  // A tree that takes the program long enough to be caught in the middle: 40 folders of 10
  // files of 512 KiB each, about 200 MiB to digest.
  void makeLargeTree(const std::string& relative) const {
    std::string content(512 * 1024, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 3);
    for (int folder = 0; folder < 40; ++folder) {
      for (int file = 0; file < 10; ++file) {
        content[0] = static_cast<char>(folder);
        content[1] = static_cast<char>(file);
        writeFile(relative + "/d" + std::to_string(100 + folder) + "/f" + std::to_string(file),
                  content);
      }
    }
  }

  // Started in the sandbox, standard output to `out` there (none when empty).
  StartOptions inSandbox(const std::string& out = "", bool terminal = false) const {
    StartOptions options;
    options.workingDirectory = root_;
    if (!out.empty()) options.stdoutFile = hostPath(out);
    options.terminal = terminal;
    return options;
  }

  std::string fullList(const std::vector<std::string>& arguments, const std::string& list) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"-store", hostPath(list)});
    EXPECT_EQ(run(all).exitCode, 0);
    return readFile(list);
  }

  // The number of whole lines in a list of UTF-16 text.
  static std::size_t lineCount(const std::string& list) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < list.size(); i += 2) {
      if (list.compare(i, 4, std::string("\r\0\n\0", 4)) == 0) ++count;
    }
    return count;
  }

  static void expectWholeLinesOf(const std::string& list, const std::string& full) {
    ASSERT_FALSE(list.empty()) << "the finished lines are in the list";
    EXPECT_LT(list.size(), full.size()) << "the run was not caught in the middle";
    EXPECT_EQ(list.size() % 2, 0u);
    EXPECT_TRUE(list.ends_with(std::string("\r\0\n\0", 4))) << fromUtf16le(list);
    EXPECT_EQ(full.compare(0, list.size(), list), 0) << "every line is the full list's own";
  }
};

TEST_F(InterruptionTest, StopsBetweenElementsWithEveryFinishedLineAndDiesByTheSignal) {
  makeLargeTree("t");
  const std::string full = fullList({"t"}, "full.lst");
  // The comparison finds the first file of the first folder gone: a missing element the
  // walk passed before it stopped, and the only one.
  writeFile("compared.lst", full);
  ::unlink(hostPath("t/d100/f0").c_str());
  const std::string fullAfter = fullList({"t"}, "after.lst");
  struct Case {
    const char* name;
    bool comparing;
    int signal;
  };
  const Case cases[] = {
      {"store, Ctrl-C", false, SIGINT},
      {"store, termination", false, SIGTERM},
      {"store, hang-up", false, SIGHUP},
      {"compare and store, Ctrl-C", true, SIGINT},
      {"compare and store, termination", true, SIGTERM},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = "new" + std::to_string(++number) + ".lst";
    const std::string out = "out" + std::to_string(number) + ".txt";
    std::vector<std::string> argv = {nativeProgram(), "t", "-store", hostPath(list)};
    if (c.comparing) argv.insert(argv.end(), {"-compare", hostPath("compared.lst")});
    StartedProgram program(argv, inSandbox(out));
    // Three lines: the first folder and two files after the missing one.
    ASSERT_TRUE(program.waitUntil([&] { return lineCount(readFile(list)) >= 3; }, 20));
    program.signal(c.signal);
    const int status = program.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    expectWholeLinesOf(readFile(list), fullAfter);
    // Nothing the walk did not reach is reported missing.
    EXPECT_EQ(readFile(out), c.comparing ? "[-] " + shown("t/d100/f0") + "\n" : "");
  }
}

TEST_F(InterruptionTest, ShellSeesTheStatusOfAKilledProgram) {
  makeLargeTree("t");
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string list = "s" + std::to_string(signal) + ".lst";
    StartedProgram shell({"/bin/sh", "-c", "\"$0\" \"$@\"; echo \"status $?\"", nativeProgram(),
                          "t", "-store", hostPath(list)},
                         inSandbox("shell.txt"));
    ASSERT_TRUE(shell.waitUntil([&] { return fileSize(hostPath(list)) > 0; }, 20));
    // The signal goes to the program alone, as a terminal sends Ctrl-C to the job it runs.
    std::ifstream children("/proc/" + std::to_string(shell.pid()) + "/task/" +
                           std::to_string(shell.pid()) + "/children");
    pid_t program = 0;
    ASSERT_TRUE(children >> program);
    ::kill(program, signal);
    shell.wait();
    EXPECT_EQ(readFile("shell.txt"), "status " + std::to_string(128 + signal) + "\n");
  }
}

TEST_F(InterruptionTest, ProgressTextIsErasedBeforeTheEnd) {
  makeLargeTree("t");
  StartedProgram program({nativeProgram(), "t", "-store", hostPath("new.lst")},
                         inSandbox("out.txt", true));
  // Caught while it shows its progress in the second folder.
  ASSERT_TRUE(program.waitUntil(
      [&] { return program.terminalBytes().find(shown("t/d101/f")) != std::string::npos; }, 20));
  program.signal(SIGINT);
  const int status = program.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  const std::string& screen = program.terminalBytes();
  EXPECT_NE(screen.find("processing "), std::string::npos) << "the progress was shown";
  // The last thing on the terminal blanks the progress line; no "finished" follows.
  EXPECT_TRUE(screen.ends_with("\r\x1b[K"))
      << screen.substr(screen.size() > 200 ? screen.size() - 200 : 0);
}

TEST_F(InterruptionTest, LineBeforeASlowFileIsInTheListWhileThatFileIsRead) {
  writeFile("t/a", "first");
  // A file whose content takes minutes to digest: sparse, so it costs no disk.
  writeFile("t/b", "");
  ASSERT_EQ(::truncate(hostPath("t/b").c_str(), 64LL << 30), 0);
  StartedProgram program({nativeProgram(), "t", "-store", hostPath("new.lst")}, inSandbox());
  const std::string firstLine = utf16le("0*a|5|");
  EXPECT_TRUE(program.waitUntil([&] { return readFile("new.lst").starts_with(firstLine); }, 10))
      << "the finished line waits for the next file";
  program.signal(SIGKILL);
  program.wait();
}

// What the process `pid` has read so far, as the system counts it (0 when it cannot tell).
std::uint64_t bytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  return 0;
}

// An interruption does not wait for the end of the file being read: the walk stops between
// two pieces of it, and the file gets neither a result nor a line.
TEST_F(InterruptionTest, StopsInsideALargeFileWithoutItsResult) {
  writeFile("t/a", "first");
  // A file that takes minutes to digest whichever way it is read: sparse, so it costs no disk.
  writeFile("t/b", "");
  ASSERT_EQ(::truncate(hostPath("t/b").c_str(), 64LL << 30), 0);
  struct Case {
    const char* type;
    bool storing;
  };
  const Case cases[] = {{"md5", true}, {"crc", true}, {"sha256", true}, {"md5", false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.storing ? ", store" : ", print"));
    const std::string list = "new" + std::to_string(++number) + ".lst";
    std::vector<std::string> argv = {nativeProgram(), "t", "-checksum", c.type};
    if (c.storing) argv.insert(argv.end(), {"-store", hostPath(list)});
    StartOptions options = inSandbox("", true);
    // The results on the terminal too, where the outputter shows the path while it reads.
    options.stdoutToTerminal = !c.storing;
    StartedProgram program(argv, options);
    // The large file is being read: the program has read far more than the small one holds.
    // (Its progress may not show it yet: while the walk waits for a worker to finish the first
    // file, it may start on the large one itself.)
    ASSERT_TRUE(program.waitUntil([&] { return bytesReadBy(program.pid()) > (64u << 20); }, 20));
    program.signal(SIGINT);
    // A program that reads on to the end of the file does not end within any sensible time.
    ASSERT_TRUE(program.endsWithin(20)) << "the interruption waited for the end of the file";
    const int status = program.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    const std::string& screen = program.terminalBytes();
    EXPECT_EQ(screen.find("[e]"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("error occurred"), std::string::npos) << screen;
    if (c.storing) {
      const std::string text = fromUtf16le(readFile(list));
      EXPECT_TRUE(text.starts_with("0*a|5|")) << text;
      EXPECT_EQ(text.find("\r\n"), text.size() - 2) << "one line, the first file's: " << text;
    }
  }
}

// A stored list that comes through a FIFO whose writer stays silent: the read waits for the
// writer, and an interruption ends that wait.
TEST_F(InterruptionTest, StopsWhileAStoredListWaitsForItsWriter) {
  writeFile("t/a", "first");
  writeFile("t/b", "second");
  ASSERT_EQ(::mkfifo(hostPath("stored.fifo").c_str(), 0644), 0);
  // Held open for writing and never written: the list neither comes nor ends.
  const int writer = ::open(hostPath("stored.fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  StartedProgram program(
      {nativeProgram(), "t", "-compare", hostPath("stored.fifo"), "-store", hostPath("new.lst")},
      inSandbox("out.txt", true));
  // The walk has started: it reads the stored list from here on.
  ASSERT_TRUE(program.waitUntil(
      [&] { return program.terminalBytes().find("browsing ") != std::string::npos; }, 20));
  program.signal(SIGINT);
  const bool ended = program.endsWithin(20);
  // A program still waiting would wait for ever: the writer goes, and the test fails.
  ::close(writer);
  ASSERT_TRUE(ended) << "the read of the list waited for its writer";
  const int status = program.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  // Neither a complaint about the list nor a result from a comparison that did not happen.
  EXPECT_EQ(readFile("out.txt"), "");
  const std::string list = readFile("new.lst");
  EXPECT_TRUE(list.empty() || list.ends_with(std::string("\r\0\n\0", 4))) << fromUtf16le(list);
}

}  // namespace
}  // namespace e2e
