// Tallyroot.exe as a Windows user meets it under Wine: drive-relative arguments, names that the
// output code page cannot hold, and what the shipped program carries (resources, no symbols).
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sandbox.h"

namespace e2e {
namespace {

class WindowsProgramTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (!targetIsWindows()) GTEST_SKIP() << "needs the Windows program under Wine";
  }

  // A drive letter of our own (t:), mapped onto a sandbox folder as Wine maps its drives.
  bool mapDrive(const std::string& folder) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr) return false;
    drive_ = std::string(prefix) + "/dosdevices/t:";
    ::unlink(drive_.c_str());
    return ::symlink(hostPath(folder).c_str(), drive_.c_str()) == 0;
  }
  void TearDown() override {
    if (!drive_.empty()) ::unlink(drive_.c_str());
    Sandbox::TearDown();
  }

  static std::string programPath() {
    const char* program = std::getenv("TALLYROOT_E2E_PROGRAM");
    return program != nullptr ? program : "";
  }
  // A path of this machine as Wine names it.
  static std::string windowsPath(const std::string& path) {
    std::string windows = "Z:";
    for (char c : path) windows += c == '/' ? '\\' : c;
    return windows;
  }

  std::string drive_;
};

// Z:name means the current folder of drive Z:, here the working directory's own drive; the
// result is the same as for the plain relative name.
TEST_F(WindowsProgramTest, DriveRelativeArgumentsUseTheCurrentFolderOfTheirDrive) {
  writeFile("dir/f.txt", "abc");
  writeFile("dir/sub/g.txt", "12");
  writeFile("x/h.txt", "1234");
  RunOptions inDir;
  inDir.workingDirectory = hostPath("dir");
  struct Case {
    std::string argument;
    std::string expected;
    int exitCode = 0;
  };
  const std::string dirListing = shown("dir/f.txt") + "\n   -> length: 3\n" + shown("dir/sub") +
                                 "\n" + shown("dir/sub/g.txt") + "\n   -> length: 2\n";
  const Case cases[] = {
      {"Z:f.txt", shown("dir/f.txt") + "\n   -> length: 3\n"},
      {"z:f.txt", shown("dir/f.txt") + "\n   -> length: 3\n"},
      {"Z:.", dirListing},
      {"Z:", dirListing},
      {"Z:sub\\..\\f.txt", shown("dir/f.txt") + "\n   -> length: 3\n"},
      {"Z:..\\x", shown("x/h.txt") + "\n   -> length: 4\n"},
      {"Z:missing.txt", "file or folder '" + shown("dir/missing.txt") + "' not found\n", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const RunResult result = run({c.argument, sw("checksum"), "none"}, inDir);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.exitCode, c.exitCode);
  }
  // The stored line names the file under its folder, not the argument as typed.
  ASSERT_EQ(run({"Z:f.txt", sw("checksum"), "none", sw("store"), "f.lst"}, inDir).exitCode, 0);
  EXPECT_EQ(fromUtf16le(readFile("dir/f.lst")), "0*f.txt|3\r\n");
}

// Another drive's current folder is the one the command interpreter remembers in the
// environment entry =T:; without one it is the drive's root.
TEST_F(WindowsProgramTest, DriveRelativeArgumentsOnAnotherDriveUseItsRememberedFolder) {
  writeFile("drive/a.txt", "1");
  writeFile("drive/sub/b.txt", "22");
  ASSERT_TRUE(mapDrive("drive"));
  const RunResult atRoot = run({"t:.", sw("checksum"), "none"});
  EXPECT_EQ(atRoot.exitCode, 0);
  EXPECT_EQ(atRoot.out, "T:\\a.txt\n   -> length: 1\nT:\\sub\nT:\\sub\\b.txt\n   -> length: 2\n");

  // The command interpreter sets =T: when it changes to a folder of T:, and its children
  // inherit it.
  RunOptions throughCmd;
  throughCmd.windowsProgram = "cmd";
  const auto inCmd = [&](const std::string& arguments) {
    return run({"/c", "cd /d T:\\sub & cd /d " + shown() + " & " + windowsPath(programPath()) +
                          " " + arguments},
               throughCmd);
  };
  const RunResult inSub = inCmd("t:. /checksum none");
  EXPECT_EQ(inSub.exitCode, 0);
  EXPECT_EQ(inSub.out, "T:\\sub\\b.txt\n   -> length: 2\n");
  EXPECT_EQ(inCmd("T: /checksum none").out, "T:\\sub\\b.txt\n   -> length: 2\n");
  EXPECT_EQ(inCmd("t:..\\a.txt /checksum none").out, "T:\\a.txt\n   -> length: 1\n");
  // The working directory's own drive still goes by the working directory.
  EXPECT_EQ(inCmd("Z:drive\\a.txt /checksum none").out,
            shown("drive/a.txt") + "\n   -> length: 1\n");
}

// Redirected output is in the code page of the user's locale (1252 here). A character it cannot
// hold is a question mark, never a look-alike letter that would name another file; the list
// keeps the exact name.
TEST_F(WindowsProgramTest, NamesOutsideTheCodePageShowAsQuestionMarks) {
  writeFile("t/\xce\xa9.txt", "1");           // Greek capital omega: best fit would be O
  writeFile("t/\xd0\x96\xd1\x83.txt", "22");  // Cyrillic Zhe, u
  // Polish: L with stroke, o acute, d, z acute.
  writeFile(std::string("t/\xc5\x81\xc3\xb3") + "d\xc5\xba.txt", "333");
  writeFile("t/\xc3\xa9t\xc3\xa9 \xe2\x82\xac.txt", "4444");  // all in 1252: shown as they are
  writeFile("t/\xf0\x9f\x98\x80.txt", "55555");               // outside the BMP: one question mark
  RunOptions redirected;
  redirected.stdoutFile = hostPath("out.txt");
  const RunResult result = run({"t", sw("checksum"), "none"}, redirected);
  EXPECT_EQ(result.exitCode, 0);
  // In the order of the folded names: e acute, l with stroke, omega, zhe, the high surrogate.
  EXPECT_EQ(result.out, shown("t/\xc3\xa9t\xc3\xa9 \xe2\x82\xac.txt") + "\n   -> length: 4\n" +
                            shown("t/?\xc3\xb3"
                                  "d?.txt") +
                            "\n   -> length: 3\n" + shown("t/?.txt") + "\n   -> length: 1\n" +
                            shown("t/??.txt") + "\n   -> length: 2\n" + shown("t/?.txt") +
                            "\n   -> length: 5\n")
      << result.out;
  EXPECT_EQ(result.out.find("/O.txt"), std::string::npos);
  EXPECT_EQ(result.out.find("\\O.txt"), std::string::npos);

  ASSERT_EQ(run({"t", sw("checksum"), "none", sw("store"), "t.lst"}).exitCode, 0);
  const std::string list = readFile("t.lst");
  EXPECT_NE(list.find(utf16le("0*\xce\xa9.txt|1")), std::string::npos);
  EXPECT_NE(list.find(utf16le("0*\xf0\x9f\x98\x80.txt|5")), std::string::npos);
}

// The shipped program: an icon with a 256-pixel image, a version block that names the company,
// copyright and product, and no debugging symbols (they are in Tallyroot.exe.debug beside it).
TEST_F(WindowsProgramTest, ShippedProgramCarriesItsResourcesAndNoSymbols) {
  if (std::system("command -v wrestool icotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs wrestool and icotool (icoutils)";
  const char* program = std::getenv("TALLYROOT_E2E_PROGRAM");
  if (program == nullptr) GTEST_SKIP() << "TALLYROOT_E2E_PROGRAM names no program";
  const std::string exe = "'" + std::string(program) + "'";

  const std::string icon = hostPath("program.ico");
  const std::string icons = commandOutput("wrestool -x --type=14 " + exe + " > '" + icon +
                                          "' && icotool -l '" + icon + "' 2>&1");
  EXPECT_NE(icons.find("--width=256 --height=256"), std::string::npos) << icons;
  EXPECT_NE(icons.find("--width=16 --height=16"), std::string::npos) << icons;

  const std::string version = fromUtf16le(commandOutput("wrestool -x --raw --type=16 " + exe));
  for (const char* field : {"CompanyName", "LegalCopyright", "ProductName", "FileVersion"}) {
    EXPECT_NE(version.find(field), std::string::npos) << field;
  }

  const std::string sections = commandOutput("x86_64-w64-mingw32-objdump -h " + exe + " 2>&1");
  EXPECT_EQ(sections.find(".debug_"), std::string::npos) << "the program is not stripped";
  EXPECT_NE(sections.find(".gnu_debuglink"), std::string::npos) << sections;
  EXPECT_EQ(::access((std::string(program) + ".debug").c_str(), R_OK), 0);
}

}  // namespace
}  // namespace e2e
