// Names with control characters in the program's output: a name must never forge a result
// line. Such names exist on POSIX only; lists keep them exactly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sandbox.h"

namespace e2e {
namespace {

class ShownNamesTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (targetIsWindows()) GTEST_SKIP() << "Windows names hold no control characters";
  }
};

constexpr const char* kForged = "new\n[-] keep.txt";
// The name as shown: the line feed as its control picture U+240A.
constexpr const char* kForgedShown = "new\xe2\x90\x8a[-] keep.txt";

TEST_F(ShownNamesTest, ALineFeedInANameForgesNoResultLine) {
  writeFile("t/keep.txt", "k");
  const RunResult stored = run({"t", sw("store"), shown("list.txt")});
  ASSERT_EQ(stored.exitCode, 0);
  writeFile(std::string("t/") + kForged, "n");
  writeFile("t/tab\there", "t");
  writeFile("t/esc\x1b[2Jx", "e");

  struct RunCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string expected;
  };
  const std::vector<RunCase> cases = {
      {"compare",
       {"t", sw("compare"), shown("list.txt")},
       "[+] " + shown("t/esc\xe2\x90\x9b[2Jx") + "\n[+] " +
           shown(std::string("t/") + kForgedShown) + "\n[+] " + shown("t/tab\xe2\x90\x89here") +
           "\n"},
      {"compare and store",
       {"t", sw("compare"), shown("list.txt"), sw("store"), shown("new.lst")},
       "[+] " + shown("t/esc\xe2\x90\x9b[2Jx") + "\n[+] " +
           shown(std::string("t/") + kForgedShown) + "\n[+] " + shown("t/tab\xe2\x90\x89here") +
           "\n"},
      {"not found",
       {hostPath(std::string("no\nsuch"))},
       "file or folder '" + hostPath("no\xe2\x90\x8asuch") + "' not found\n"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = run(c.arguments);
    EXPECT_EQ(result.out, c.expected);
  }
  // The new list keeps the name as names are kept in lists (the line feed as U+F00A, which
  // gives back the exact bytes), and comparing with it finds nothing changed.
  EXPECT_NE(fromUtf16le(readFile("new.lst")).find("0*new\xef\x80\x8a[-] keep.txt|1|"),
            std::string::npos);
  EXPECT_EQ(run({"t", sw("compare"), shown("new.lst")}).out, "");
}

TEST_F(ShownNamesTest, PrintedNamesStayOnTheirLine) {
  writeFile(std::string("t/") + kForged, "n");
  const RunResult result = run({"t", sw("checksum"), "none"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, shown(std::string("t/") + kForgedShown) + "\n   -> length: 1\n");
}

}  // namespace
}  // namespace e2e
