// Paths as Windows users type them and name files, given to Tallyroot.exe under Wine: slashes,
// a leading separator for the root of the drive, names ending in dots or spaces, and names in a
// tree that the system would otherwise take for devices. Lists of the same command line are
// compared with those of the Linux program, which must be byte for byte the same.
#include <cstdio>
#include <string>
#include <vector>

#include "sandbox.h"

namespace e2e {
namespace {

class WindowsPathsTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (!targetIsWindows()) GTEST_SKIP() << "needs the Windows program under Wine";
  }

  // The list that the Linux program stores for `argument`, then the one Tallyroot.exe stores
  // for the same text; each run must succeed.
  void storeWithBoth(const std::string& argument, const std::string& linuxList,
                     const std::string& windowsList) {
    RunOptions onLinux;
    onLinux.nativeProgram = true;
    ASSERT_EQ(run({argument, "-store", linuxList}, onLinux).exitCode, 0);
    const RunResult windows = run({argument, sw("store"), windowsList});
    ASSERT_EQ(windows.exitCode, 0) << windows.out;
  }

  // A sandbox path as the drive-less Windows text \tmp\...\relative.
  std::string rootRelative(const std::string& relative) const { return shown(relative).substr(2); }
};

TEST_F(WindowsPathsTest, SlashesSeparateAsBackslashesDo) {
  writeFile("sw/a.txt", "1");
  writeFile("sw/sub/b.txt", "22");
  struct Case {
    std::string argument;
    std::string expected;
  };
  const std::string a = shown("sw/a.txt") + "\n   -> length: 1\n";
  const std::string b = shown("sw/sub/b.txt") + "\n   -> length: 2\n";
  const Case cases[] = {
      {"sw/a.txt", a},
      {"./sw/a.txt", a},
      {"sw/sub/../a.txt", a},
      {"sw\\sub/../a.txt", a},
      {"Z:" + hostPath("sw/a.txt"), a},
      {"Z:" + hostPath("sw") + "//sub/./", b},
      {"sw/sub/", b},
      {"sw/sub", b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const RunResult result = run({c.argument, sw("checksum"), "none"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, c.expected);
  }
}

// The key of a file argument is its name under its folder, and the relative paths of a folder
// argument start below it, whichever separator the argument was typed with: a Linux list of the
// same command line is the same file, and each program compares the other's list clean.
TEST_F(WindowsPathsTest, ListsOfTheSameCommandLineAreTheSameAsOnLinux) {
  writeFile("sw/a.txt", "1");
  writeFile("sw/sub/b.txt", "22");
  for (const std::string argument : {"sw/a.txt", "sw/sub/", "sw"}) {
    SCOPED_TRACE(argument);
    storeWithBoth(argument, "linux.lst", "windows.lst");
    EXPECT_EQ(readFile("windows.lst"), readFile("linux.lst"));

    const RunResult compared = run({argument, sw("compare"), "linux.lst"});
    EXPECT_EQ(compared.exitCode, 0);
    EXPECT_EQ(compared.out.find("[-]"), std::string::npos) << compared.out;
    EXPECT_EQ(compared.out.find("[+]"), std::string::npos) << compared.out;
    std::remove(hostPath("linux.lst").c_str());
    std::remove(hostPath("windows.lst").c_str());
  }
  storeWithBoth("sw/a.txt", "linux.lst", "windows.lst");
  EXPECT_EQ(fromUtf16le(readFile("windows.lst")).substr(0, 8), "0*a.txt|");
}

// \data\x starts at the root of the current drive, not in the current folder. (/data/x is not a
// path to the .exe: a leading slash starts a switch.)
TEST_F(WindowsPathsTest, LeadingSeparatorNamesTheRootOfTheCurrentDrive) {
  writeFile("sw/a.txt", "1");
  makeFolder("cur");
  RunOptions inCur;
  inCur.workingDirectory = hostPath("cur");
  for (const std::string& argument : {rootRelative("sw/a.txt"), "\\..\\" + rootRelative("sw/a.txt"),
                                      "\\" + hostPath("sw/a.txt").substr(1)}) {
    SCOPED_TRACE(argument);
    const RunResult result = run({argument, sw("checksum"), "none"}, inCur);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, shown("sw/a.txt") + "\n   -> length: 1\n");
  }
}

// The system drops dots and spaces at the end of a name: "sw " and sw.. name the folder sw,
// which is checked, walked and shown as sw.
TEST_F(WindowsPathsTest, TrailingDotsAndSpacesOfAnArgumentAreDropped) {
  writeFile("sw/a.txt", "1");
  writeFile("sw/sub/b.txt", "22");
  const std::string listing = shown("sw/a.txt") + "\n   -> length: 1\n" + shown("sw/sub") + "\n" +
                              shown("sw/sub/b.txt") + "\n   -> length: 2\n";
  for (const std::string argument : {"sw ", "sw..", "sw.", "sw. .", "sw./", "sw ./sub/.."}) {
    SCOPED_TRACE("'" + argument + "'");
    const RunResult result = run({argument, sw("checksum"), "none"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, listing);
  }
  const RunResult file = run({"sw/a.txt. ", sw("checksum"), "none"});
  EXPECT_EQ(file.exitCode, 0);
  EXPECT_EQ(file.out, shown("sw/a.txt") + "\n   -> length: 1\n");
}

// Names made on Linux or on a share that the system would take for devices (aux, con, nul,
// prn, com1 with or without an extension) or cut (a trailing dot or space): each is read as the
// file that has it, so the Linux program's list compares clean and is the one the .exe stores.
TEST_F(WindowsPathsTest, NamesOfDevicesAndNamesEndingInDotsAreFilesInATree) {
  const std::vector<std::string> names = {"aux.txt",  "con",  "nul",  "prn",
                                          "com1.log", "lpt1", "dot.", "space "};
  for (std::size_t i = 0; i < names.size(); ++i) {
    writeFile("t/" + names[i], std::string(i + 1, 'x'));
  }
  writeFile("t/aux/in.txt", "in aux");
  writeFile("t/dots../in.txt", "in dots");
  storeWithBoth("t", "linux.lst", "windows.lst");
  EXPECT_EQ(readFile("windows.lst"), readFile("linux.lst"));

  const RunResult compared = run({"t", sw("compare"), "linux.lst"});
  EXPECT_EQ(compared.exitCode, 0);
  EXPECT_EQ(compared.out.find("[e]"), std::string::npos) << compared.out;
  EXPECT_EQ(compared.out.find("[-]"), std::string::npos) << compared.out;

  const RunResult shownNames = run({"t", sw("checksum"), "none"});
  EXPECT_EQ(shownNames.exitCode, 0);
  EXPECT_NE(shownNames.out.find(shown("t/aux.txt") + "\n   -> length: 1\n"), std::string::npos)
      << shownNames.out;
  EXPECT_NE(shownNames.out.find(shown("t/dot.") + "\n   -> length: 7\n"), std::string::npos)
      << shownNames.out;
  EXPECT_NE(shownNames.out.find(shown("t/dots../in.txt") + "\n   -> length: 7\n"),
            std::string::npos)
      << shownNames.out;
}

}  // namespace
}  // namespace e2e
