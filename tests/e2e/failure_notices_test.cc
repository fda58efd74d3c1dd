// Failures told on standard error when standard output is not a terminal: one line each,
// naming the file or folder and giving the system's words, while standard output keeps its
// own message byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include "sandbox.h"

namespace e2e {
namespace {

class FailureNoticesTest : public Sandbox {
 protected:
  // Standard error of a run whose standard output goes to a pipe (the sandbox's default).
  RunResult runWithErrors(const std::vector<std::string>& arguments, std::string& errors) const {
    RunOptions options;
    options.stderrFile = hostPath("err.txt");
    const RunResult result = run(arguments, options);
    errors = readFile("err.txt");
    // The Windows program writes standard error in text mode.
    for (std::size_t at = errors.find("\r\n"); at != std::string::npos; at = errors.find("\r\n"))
      errors.erase(at, 1);
    return result;
  }
};

struct NoticeCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string out;          // standard output, as it has always been
  std::string noticeStart;  // the stderr line up to the system's words
  std::string nativeWords;  // the system's words on Linux (strerror), checked there
};

TEST_F(FailureNoticesTest, EveryFailureNamesItsFileAndTheSystemsWords) {
  writeFile("t/a.txt", "aaa");
  writeFile("exists.lst", "");
  // A list damaged at its second line.
  writeFile("bad.lst", utf16le("0*a.txt|3\r\nthis is no list line\r\n"));
  const std::vector<NoticeCase> cases = {
      {"compare list missing",
       {"t", sw("compare"), "nothere.lst"},
       "could not open the checksum file\n (0x2)",
       "tallyroot: checksum list 'nothere.lst': ",
       "No such file or directory"},
      {"store list exists",
       {"t", sw("store"), "exists.lst"},
       "could not create the checksum file\n (0x50)   Note: the file must be deleted before the "
       "call\n",
       "tallyroot: new checksum list 'exists.lst': ",
       "File exists"},
      {"path missing",
       {"t", "gone"},
       "file or folder '" + shown("gone") + "' not found\n",
       "tallyroot: path '" + shown("gone") + "': ",
       "No such file or directory"},
      {"unknown switch",
       {"t", sw("bogus")},
       "unknown parameter '" + sw("bogus") + "'\n",
       "tallyroot: unknown parameter '" + sw("bogus") + "'",
       ""},
      {"damaged list",
       {"t", sw("compare"), "bad.lst", sw("checksum"), "none"},
       "could not open the checksum file\n (0xd)",
       "tallyroot: checksum list 'bad.lst': line 2: not a line of a checksum list",
       ""},
      {"exclude file missing",
       {"t", sw("excludefrom"), "nopatterns.txt"},
       "could not read the exclude file 'nopatterns.txt' (0x2)\n",
       "tallyroot: exclude file 'nopatterns.txt': ",
       "No such file or directory"},
  };
  for (const NoticeCase& c : cases) {
    std::string errors;
    const RunResult result = runWithErrors(c.arguments, errors);
    EXPECT_EQ(result.exitCode, 255) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    // Exactly one line, starting as expected and ending with the system's words.
    ASSERT_EQ(errors.rfind(c.noticeStart, 0), 0u) << c.name << ": " << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << c.name << ": " << errors;
    if (!c.nativeWords.empty()) {
      const std::string words =
          errors.substr(c.noticeStart.size(), errors.size() - 1 - c.noticeStart.size());
      EXPECT_FALSE(words.empty()) << c.name;
      EXPECT_EQ(words.find("0x"), std::string::npos) << c.name << ": the words, not the code";
      if (!targetIsWindows()) {
        EXPECT_EQ(words, c.nativeWords) << c.name;
      }
    }
  }
}

TEST_F(FailureNoticesTest, UnreadableFileAndOutOfOrderListSayWhatAndWhere) {
  writeFile("u/a.txt", "aaa");
  writeFile("u/b.txt", "bbb");
  // The new list lies inside the walked folder: the run holds it open and cannot read it.
  std::string errors;
  const RunResult unreadable =
      runWithErrors({"u", sw("store"), shown("u/n.lst"), sw("ignoreerror")}, errors);
  EXPECT_EQ(unreadable.exitCode, 0);
  EXPECT_EQ(unreadable.out, "[e] " + shown("u/n.lst") + "\n");
  EXPECT_EQ(errors.rfind("tallyroot: file '" + shown("u/n.lst") + "': ", 0), 0u) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;

  // Two lines swapped: the line that is out of order is named.
  writeFile("swapped.lst", utf16le("0*b.txt|3|00000000\r\n0*a.txt|3|00000000\r\n"));
  const RunResult swapped =
      runWithErrors({"u", sw("compare"), "swapped.lst", sw("checksum"), "crc"}, errors);
  EXPECT_EQ(swapped.exitCode, 255);
  EXPECT_EQ(swapped.out, "could not open the checksum file\n (0xd) swapped.lst:2");
  EXPECT_EQ(errors, "tallyroot: checksum list 'swapped.lst': line 2: out of order\n");
}

TEST_F(FailureNoticesTest, ResultsAloneLeaveStandardErrorEmpty) {
  writeFile("t/a.txt", "aaa");
  ASSERT_EQ(run({"t", sw("store"), "t.lst"}).exitCode, 0);
  writeFile("t/a.txt", "changed");
  writeFile("t/new.txt", "n");
  std::string errors;
  const RunResult compared = runWithErrors({"t", sw("compare"), "t.lst"}, errors);
  EXPECT_EQ(compared.exitCode, 0);
  EXPECT_EQ(compared.out, "[*] " + shown("t/a.txt") + "\n[+] " + shown("t/new.txt") + "\n");
  EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace e2e
