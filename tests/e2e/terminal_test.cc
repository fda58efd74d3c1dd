// What a person sees on a real terminal: the program runs in a tmux pane, and the screen is
// read back. The progress text must be shown while working and gone afterwards, leaving only
// the results and "finished".
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>

#include "sandbox.h"

namespace e2e {
namespace {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class TerminalTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "tmux is not installed";
    socket_ = "tallyroot-e2e-" + std::to_string(::getpid());
  }
  void TearDown() override {
    if (!socket_.empty())
      std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    Sandbox::TearDown();
  }

  // Runs `commandLine` in a fresh 120x40 pane, waits for it to end, and returns the screen;
  // `raw` receives every byte the pane was sent.
  std::string screenAfter(const std::string& commandLine, std::string& raw) {
    const std::string tmux = "tmux -L " + socket_ + " ";
    const std::string rawFile = hostPath("pane.raw");
    const std::string doneFile = hostPath("pane.done");
    std::system((tmux + "-f /dev/null new-session -d -x 120 -y 40 -s e2e").c_str());
    std::system((tmux + "pipe-pane -o -t e2e " + shellQuoted("cat > " + rawFile)).c_str());
    const std::string script = "cd " + shellQuoted(root_) + " && clear && " + commandLine +
                               "; touch " + shellQuoted(doneFile);
    std::system((tmux + "send-keys -t e2e " + shellQuoted(script) + " Enter").c_str());
    for (int i = 0; i < 600 && !exists("pane.done"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    raw = readFile("pane.raw");
    return commandOutput(tmux + "capture-pane -p -t e2e");
  }

  std::string program() const {
    const char* program = std::getenv("TALLYROOT_E2E_PROGRAM");
    const std::string path = program != nullptr ? program : TALLYROOT_PROGRAM;
    if (!targetIsWindows()) return shellQuoted(path);
    const char* runner = std::getenv("TALLYROOT_E2E_WINE_RUNNER");
    return std::string(runner != nullptr ? "/bin/sh " + shellQuoted(runner) : std::string("wine")) +
           " " + shellQuoted(path);
  }

  std::string socket_;
};

TEST_F(TerminalTest, ProgressIsErasedAndResultsStayOnScreen) {
  writeFile("t/a.txt", "abc");
  writeFile("t/sub/b.txt", "123456789");
  std::string raw;
  const std::string screen = screenAfter(program() + " t " + sw("checksum") + " crc", raw);
  EXPECT_NE(screen.find(shown("t/a.txt") + "\n   -> length: 3 -> checksum: 031a73ae\n" +
                        shown("t/sub") + "\n" + shown("t/sub/b.txt") +
                        "\n   -> length: 9 -> checksum: 0328b978\n\nfinished\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("browsing"), std::string::npos) << screen;
  // It was there while the folders were listed.
  EXPECT_NE(raw.find("browsing"), std::string::npos);
}

TEST_F(TerminalTest, RedirectedRunShowsOnlyFinishedOnScreen) {
  writeFile("t/a.txt", "abc");
  writeFile("old.lst", "");
  std::string raw;
  const std::string screen = screenAfter(
      program() + " t " + sw("compare") + " old.lst " + sw("store") + " new.lst > differences.txt",
      raw);
  EXPECT_NE(screen.find("finished\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("processing"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("[+]"), std::string::npos) << screen;
  EXPECT_NE(raw.find("processing"), std::string::npos);
  EXPECT_NE(readFile("differences.txt").find("[+] "), std::string::npos);
}

// With -progress the progress text starts with the run's figures: files and bytes read, the
// rate and, in a comparison, the share of the stored list read; they go with the progress text.
TEST_F(TerminalTest, ProgressFiguresShowWhileWorkingAndGoAtTheEnd) {
  const std::string longName(150, 'L');
  for (int k = 0; k < 30; ++k) writeFile("t/f" + std::to_string(k), std::string(1000, 'x'));
  writeFile("t/" + longName, "long");
  ASSERT_EQ(run({"t", sw("store"), "old.lst"}).exitCode, 0);
  writeFile("t/f0", "changed");
  std::string raw;
  const std::string screen =
      screenAfter(program() + " t " + sw("compare") + " old.lst " + sw("progress"), raw);
  EXPECT_NE(screen.find(shown("t/f0") + "\n   -> modified element\nfinished\n"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("files |"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("processing"), std::string::npos) << screen;
  const std::regex figures(R"(\[[0-9]+ files? \| [0-9.]+ (B|KiB) \| [0-9.]+ (B|KiB|MiB|GiB)/s )"
                           R"(\| list [0-9]+%( \| [0-9:]+ left)?\] (browsing|processing))");
  EXPECT_TRUE(std::regex_search(raw, figures)) << raw;
  if (targetIsWindows()) return;  // the Windows console wraps a long line instead
  // Cut to the 120 columns of the pane in the middle: the figures stay at its start.
  int cut = 0;
  for (std::size_t at = 0; (at = raw.find("\r[", at)) != std::string::npos;) {
    const std::size_t end = raw.find("\x1b[K", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at - 1, 119u) << raw.substr(at, end - at);
    if (raw.substr(at, end - at).find("...") != std::string::npos) ++cut;
    at = end;
  }
  EXPECT_GE(cut, 1) << "the long name's progress was cut";
}

// Result lines show every name as it is named, as the progress line does: on Windows they go to
// the console as UTF-16, not through the code page, where all three would be question marks.
TEST_F(TerminalTest, NamesOutsideTheCodePageShowOnScreenAsTheyAre) {
  const std::string omega = "\xce\xa9.txt";
  const std::string nihon = "\xe6\x97\xa5\xe6\x9c\xac.txt";
  const std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac.txt";
  writeFile("t/" + omega, "1");
  writeFile("t/" + nihon, "22");
  writeFile("t/" + tokyo, "333");
  std::string raw;
  const std::string screen = screenAfter(program() + " t " + sw("checksum") + " none", raw);
  EXPECT_NE(screen.find(shown("t/" + omega) + "\n   -> length: 1\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(shown("t/" + nihon) + "\n   -> length: 2\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(shown("t/" + tokyo) + "\n   -> length: 3\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("finished"), std::string::npos) << screen;
}

TEST_F(TerminalTest, LongProgressTextNeverWraps) {
  if (targetIsWindows())
    GTEST_SKIP() << "the Windows console wraps a long progress line and blanks both rows";
  const std::string longName(200, 'L');
  writeFile("w/" + longName + "/" + longName, "x");
  std::string raw;
  const std::string screen = screenAfter(program() + " w " + sw("store") + " w.lst", raw);
  EXPECT_NE(screen.find("finished"), std::string::npos) << screen;
  // Every redraw of the progress line fits in the 120 columns of the pane.
  std::size_t at = 0;
  int elided = 0;
  while ((at = raw.find("processing ", at)) != std::string::npos) {
    const std::size_t end = raw.find("\x1b[K", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 119u);
    if (raw.substr(at, end - at).find("...") != std::string::npos) ++elided;
    at = end;
  }
  EXPECT_GE(elided, 2) << "the long paths were shown cut in the middle";
}

TEST_F(TerminalTest, RefusedListMessageLeavesThePromptALineOfItsOwn) {
  writeFile("t/a.txt", "abc");
  writeFile("bad.lst", "not a list");
  std::string raw;
  const std::string screen =
      screenAfter(program() + " t " + sw("compare") + " bad.lst; echo prompt-$?", raw);
  // The code stays on screen, and what follows the run starts on the next line.
  EXPECT_NE(screen.find("could not open the checksum file\n (0xd)\nprompt-255\n"),
            std::string::npos)
      << screen;
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(TerminalTest, QuietRunWritesNothingToTheConsole) {
  writeFile("t/a.txt", "abc");
  writeFile("old.lst", "");
  std::string raw;
  const std::string screen =
      screenAfter(program() + " t " + sw("compare") + " old.lst " + sw("quiet") + " | cat", raw);
  // The results come through the pipe; neither progress nor "finished" is sent to the screen.
  EXPECT_NE(screen.find(shown("t/a.txt")), std::string::npos) << screen;
  EXPECT_EQ(raw.find("processing"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("finished"), std::string::npos) << raw;
}

// A file replaced by a folder of the same name is missing and new at once: both results stay
// on screen in full, the second not written over the first.
TEST_F(TerminalTest, FileReplacedByAFolderShowsBothResults) {
  writeFile("t/x", "abc");
  writeFile("t/y.txt", "1");
  ASSERT_EQ(run({"t", sw("checksum"), "none", sw("store"), "old.lst"}).exitCode, 0);
  std::remove(hostPath("t/x").c_str());
  writeFile("t/x/inner.txt", "22");
  std::string raw;
  const std::string screen =
      screenAfter(program() + " t " + sw("checksum") + " none " + sw("compare") + " old.lst", raw);
  EXPECT_NE(screen.find(shown("t/x") + "\n   -> missing element\n" + shown("t/x") +
                        "\n   -> new element\n" + shown("t/x/inner.txt") +
                        "\n   -> new element\nfinished\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("elementment"), std::string::npos) << screen;
}

// On a terminal a [*] result keeps its two-line form and -details adds what differs to its
// second line; failures are on the screen already, so nothing goes to standard error.
TEST_F(TerminalTest, DetailsOnScreenAndNoFailureNoticeOnATerminal) {
  writeFile("t/a.txt", "abc");
  ASSERT_EQ(run({"t", sw("checksum"), "none", sw("store"), "old.lst"}).exitCode, 0);
  writeFile("t/a.txt", "abcd");
  std::string raw;
  const std::string screen = screenAfter(
      program() + " t " + sw("checksum") + " none " + sw("compare") + " old.lst " + sw("details") +
          " 2>err.txt; " + program() + " t " + sw("compare") + " nothere.lst 2>>err.txt",
      raw);
  EXPECT_NE(screen.find(shown("t/a.txt") + "\n   -> modified element (length 3 -> 4)\nfinished\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("could not open the checksum file"), std::string::npos) << screen;
  EXPECT_EQ(readFile("err.txt"), "");
}

// Progress text much wider than the pane, in a run started at the bottom of a full screen so
// that every result scrolls it: no row of progress may stay between the results.
TEST_F(TerminalTest, LongProgressOnAScrollingScreenLeavesNoRows) {
  const std::string longName(150, 'L');
  for (const char* name : {"a", "b", "c", "d"}) {
    writeFile("w/" + longName + "/" + name + longName, "x");
  }
  ASSERT_EQ(run({"w", sw("checksum"), "none", sw("store"), "w.lst"}).exitCode, 0);
  for (const char* name : {"a", "b", "c", "d"})
    writeFile("w/" + longName + "/" + name + "new", "y");
  std::string raw;
  const std::string screen = screenAfter(
      "seq 1 100; " + program() + " w " + sw("checksum") + " none " + sw("compare") + " w.lst",
      raw);
  EXPECT_NE(screen.find("finished"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("processing"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("browsing"), std::string::npos) << screen;
  EXPECT_NE(raw.find("processing"), std::string::npos) << "the progress was shown while working";
  // The four new files, each with its result right after its (wrapped) path.
  std::size_t results = 0;
  for (std::size_t at = 0; (at = screen.find("new\n   -> new element\n", at)) != std::string::npos;
       ++at) {
    ++results;
  }
  EXPECT_EQ(results, 4u) << screen;
  EXPECT_NE(screen.find("new element\nfinished"), std::string::npos) << screen;
}

}  // namespace
}  // namespace e2e
