// A run short of threads, descriptors or memory: a thread that cannot be started leaves its
// work to the threads there are, with the same results; descriptors that run out are the
// run's trouble, not the file's, so no readable file is reported unreadable; and memory that
// cannot be had ends the run as a failure with a message, never with an abort.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_setup.h"
#include "sandbox.h"

namespace e2e {
namespace {

class ResourceLimitsTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (targetIsWindows()) GTEST_SKIP() << "resource limits are set with POSIX means";
#ifdef TALLYROOT_E2E_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs the descriptors, threads and address space "
                    "these limits take from the program";
#endif
  }

  // 20 folders of 30 small files, and a few larger ones that are read piecewise.
  void makeTree() const {
    for (int folder = 0; folder < 20; ++folder) {
      for (int file = 0; file < 30; ++file) {
        writeFile("t/d" + std::to_string(100 + folder) + "/f" + std::to_string(100 + file),
                  std::to_string(folder * 1000 + file));
      }
    }
    for (int file = 0; file < 3; ++file)
      writeFile("t/large/f" + std::to_string(file), std::string(3 << 20, static_cast<char>(file)));
  }

  // The run of `arguments` (the program's path comes first) with `limit` on `resource`.
  RunResult runLimited(const std::vector<std::string>& argv, int resource, rlim_t limit) const {
    return runPrepared(argv, hostPath(), [resource, limit] {
      const rlimit value{limit, limit};
      ::setrlimit(resource, &value);
    });
  }
};

TEST_F(ResourceLimitsTest, FewDescriptorsReportNoReadableFileUnreadable) {
  makeTree();
  struct Case {
    const char* name;
    rlim_t descriptors;  // standard input, output and error take three of them
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"print, md5, 5 descriptors", 5, {}},
      {"print, crc, 6 descriptors", 6, {"-checksum", "crc"}},
      {"store, md5, 6 descriptors", 6, {"-store", "new.lst"}},
      {"compare and store, 8 descriptors", 8, {"-compare", "old.lst", "-store", "both.lst"}},
  };
  const RunResult stored = run({"t", "-store", "old.lst"});
  ASSERT_EQ(stored.exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"t", "-i", "-status"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    std::vector<std::string> argv = {nativeProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const RunResult limited = runLimited(argv, RLIMIT_NOFILE, c.descriptors);
    // The same run without the limit, with lists of other names.
    for (std::string& argument : arguments) {
      if (argument.ends_with(".lst") && argument != "old.lst") argument = "free-" + argument;
    }
    const RunResult free = run(arguments);
    EXPECT_EQ(limited.exitCode, 0) << limited.out;
    EXPECT_EQ(limited.out, free.out);
    for (const std::string& option : c.options) {
      if (option.ends_with(".lst") && option != "old.lst") {
        EXPECT_EQ(readFile(option), readFile("free-" + option)) << option;
      }
    }
  }
}

TEST_F(ResourceLimitsTest, NoThreadToBeHadGivesTheSameResults) {
  makeTree();
  // Everyone may read the tree and run the program: the run may be another user's.
  ASSERT_EQ(std::system(("chmod -R a+rX '" + hostPath() + "'").c_str()), 0);
  const std::string program = copyOfNativeProgram(hostPath());
  // The limit counts the processes and threads of the user; root is not held to it, so a
  // root test runs the program as a user of its own, who has no other process.
  const bool asRoot = ::geteuid() == 0;
  const uid_t ownUser = 0x5EED0000u + static_cast<uid_t>(::getpid() % 0x10000);
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"print, md5", {}},
      {"store, crc", {"-checksum", "crc", "-store", "lists/new.lst"}},
  };
  // Where that user may write the new list.
  makeFolder("lists");
  ASSERT_EQ(::chmod(hostPath("lists").c_str(), 0777), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {program, "t"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // The program itself is the one process allowed: no thread can be started.
    const RunResult limited = runPrepared(argv, hostPath(), [asRoot, ownUser] {
      const rlimit one{1, 1};
      ::setrlimit(RLIMIT_NPROC, &one);
      if (asRoot) {
        ::setgroups(0, nullptr);
        if (::setgid(ownUser) != 0 || ::setuid(ownUser) != 0) ::_exit(126);
      }
    });
    std::vector<std::string> arguments = {"t"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    for (std::string& argument : arguments) {
      if (argument == "lists/new.lst") argument = "free.lst";
    }
    const RunResult free = run(arguments);
    EXPECT_EQ(limited.exitCode, 0) << limited.out;
    EXPECT_EQ(limited.out, free.out);
    if (exists("free.lst")) {
      EXPECT_EQ(readFile("lists/new.lst"), readFile("free.lst"));
    }
  }
}

TEST_F(ResourceLimitsTest, MemoryThatRunsOutEndsTheRunInOrder) {
  makeTree();
  const RunResult full = run({"t", "-store", "full.lst"});
  ASSERT_EQ(full.exitCode, 0);
  const std::string fullList = readFile("full.lst");
  // Where memory runs out depends on the machine (its cores, its vector units), so the limit
  // goes through a range: from a program that can hardly start to one that has enough. Each
  // run either completes or fails with a message; whatever it stored is whole lines.
  int completed = 0;
  // The top of the range leaves room for four workers and the lister with their stacks and
  // lanes, and for the address space the entry store reserves.
  for (rlim_t megabytes = 40; megabytes <= 256; megabytes += 6) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    const std::string list = "new" + std::to_string(megabytes) + ".lst";
    const RunResult limited =
        runLimited({nativeProgram(), "t", "-store", list}, RLIMIT_AS, megabytes << 20);
    ASSERT_TRUE(limited.exitCode == 0 || limited.exitCode == 255)
        << "ended by a signal or an abort: " << limited.exitCode;
    if (limited.exitCode == 0) {
      ++completed;
      EXPECT_EQ(readFile(list), fullList);
      continue;
    }
    // Memory runs out before the program can say so only while it loads.
    if (!exists(list)) continue;
    EXPECT_NE(limited.out.find("an error occurred"), std::string::npos) << limited.out;
    const std::string stored = readFile(list);
    EXPECT_EQ(fullList.compare(0, stored.size(), stored), 0) << "only whole lines of the full list";
    EXPECT_TRUE(stored.empty() || stored.ends_with(std::string("\r\0\n\0", 4)));
  }
  EXPECT_GT(completed, 0) << "enough memory for the run within the range";
}

}  // namespace
}  // namespace e2e
