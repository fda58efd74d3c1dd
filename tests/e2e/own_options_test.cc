// The options of our own that report on a run: -status, -summary, -version and -help, and the
// words after a switch that no switch takes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "sandbox.h"

namespace e2e {
namespace {

class OwnOptionsTest : public Sandbox {
 protected:
  // The tree the stored list describes: a.txt, b.txt and sub/c.txt.
  void writeBaseTree(const std::string& folder) const {
    writeFile(folder + "/a.txt", "aaa");
    writeFile(folder + "/b.txt", "bbb");
    writeFile(folder + "/sub/c.txt", "ccc");
  }
  void storeBaseList() const {
    writeBaseTree("base");
    const RunResult stored = run({"base", sw("store"), "base.lst"});
    ASSERT_EQ(stored.exitCode, 0) << stored.out;
  }
};

TEST_F(OwnOptionsTest, StatusTellsWhatAComparisonFound) {
  storeBaseList();
  // Stored keys are relative to their argument, so any folder can be compared with base.lst.
  const std::vector<std::pair<std::string, int>> cases = {
      {"same", 0}, {"new", 1}, {"missing", 2}, {"modified", 4}, {"newmissing", 3}, {"all", 7},
  };
  writeBaseTree("same");
  writeBaseTree("new");
  writeFile("new/sub/d.txt", "ddd");
  writeBaseTree("missing");
  ASSERT_EQ(::unlink(hostPath("missing/b.txt").c_str()), 0);
  writeBaseTree("modified");
  writeFile("modified/a.txt", "AAA");
  writeBaseTree("newmissing");
  ASSERT_EQ(::unlink(hostPath("newmissing/sub/c.txt").c_str()), 0);
  writeFile("newmissing/z.txt", "z");
  writeBaseTree("all");
  writeFile("all/a.txt", "xyz");
  ASSERT_EQ(::unlink(hostPath("all/b.txt").c_str()), 0);
  writeFile("all/sub/new.txt", "n");
  for (const auto& [folder, status] : cases) {
    const RunResult withStatus = run({folder, sw("compare"), "base.lst", sw("status")});
    EXPECT_EQ(withStatus.exitCode, status) << folder << "\n" << withStatus.out;
    // Without the option the exit status stays that of a completed run.
    const RunResult without = run({folder, sw("compare"), "base.lst"});
    EXPECT_EQ(without.exitCode, 0) << folder;
    EXPECT_EQ(without.out, withStatus.out) << folder;
  }
}

TEST_F(OwnOptionsTest, StatusCountsUnreadableFilesAndKeeps255ForAFailedRun) {
  storeBaseList();
  writeBaseTree("u");
  // The new list lies inside the walked folder: the run holds it open and cannot read it.
  const RunResult ignored =
      run({"u", sw("compare"), "base.lst", sw("store"), shown("u/n.lst"), sw("i"), sw("status")});
  EXPECT_EQ(ignored.exitCode, 8 + 1) << ignored.out;  // unreadable, and new to the old list
  const RunResult stored =
      run({"u", sw("store"), shown("u/m.lst"), sw("ignoreerror"), sw("status")});
  EXPECT_EQ(stored.exitCode, 8) << stored.out;
  const RunResult failed = run({"u", sw("store"), shown("u/o.lst"), sw("status")});
  EXPECT_EQ(failed.exitCode, 255) << failed.out;
  // A run that only prints, with nothing unreadable, found nothing.
  const RunResult printed = run({"base", sw("status"), sw("checksum"), "none"});
  EXPECT_EQ(printed.exitCode, 0);
}

TEST_F(OwnOptionsTest, SummaryIsOneLineOnStandardError) {
  storeBaseList();
  writeBaseTree("t");
  writeFile("t/a.txt", "changed");
  writeFile("t/n.txt", "12345");
  RunOptions options;
  options.stderrFile = hostPath("err.txt");
  const RunResult compared =
      run({"t", sw("compare"), "base.lst", sw("store"), "t.lst", sw("summary")}, options);
  EXPECT_EQ(compared.exitCode, 0);
  // Standard output holds the results alone.
  EXPECT_EQ(compared.out, "[*] " + shown("t/a.txt") + "\n[+] " + shown("t/n.txt") + "\n");
  const std::string summary = readFile("err.txt");
  // folders: t and t/sub; files: a, b, n, c; bytes read: 7 + 3 + 5 + 3.
  const std::regex expected(
      "folders: 2, files: 4, bytes read: 18, new: 1, missing: 0, modified: 1, unreadable: 0, "
      "time: [0-9]+\\.[0-9]{3} s"
      // With a new list, its name and digest.
      ", 't\\.lst' SHA-256: [0-9a-f]{64}" +
      // Standard error is not normalised: the Windows program writes it in text mode.
      std::string(targetIsWindows() ? "\r\n" : "\n"));
  EXPECT_TRUE(std::regex_match(summary, expected)) << summary;
  // Without the option nothing reaches standard error.
  run({"t", sw("compare"), "base.lst"}, options);
  EXPECT_EQ(readFile("err.txt"), "");
}

TEST_F(OwnOptionsTest, SummaryLabelsFollowTheUsersLanguage) {
  writeFile("t/a.txt", "abc");
  RunOptions options;
  options.stderrFile = hostPath("err.txt");
  options.environment = {"LANGUAGE=", "LC_ALL=de_DE.UTF-8", "LC_MESSAGES=de_DE.UTF-8",
                         "LANG=de_DE.UTF-8"};
  EXPECT_EQ(run({"t", sw("summary"), sw("checksum"), "crc"}, options).exitCode, 0);
  EXPECT_EQ(readFile("err.txt").rfind("Ordner: 1, Dateien: 1, gelesene Bytes: 3, neu: 0", 0), 0u)
      << readFile("err.txt");
}

TEST_F(OwnOptionsTest, VersionAndLongHelp) {
  const RunResult version = run({sw("version")});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("Tallyroot [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  if (!targetIsWindows()) {
    EXPECT_EQ(run({"--version"}).out, version.out);
  }
  const RunResult surplus = run({sw("version"), "x"});
  EXPECT_EQ(surplus.exitCode, 255);
  EXPECT_EQ(surplus.out, "unknown parameter 'x'\n");

  const RunResult usage = run({sw("?")});
  const RunResult help = run({sw("help")});
  EXPECT_EQ(help.exitCode, 0);
  ASSERT_EQ(help.out.rfind(usage.out, 0), 0u) << help.out;
  const std::string more = help.out.substr(usage.out.size());
  // One line for each option of our own, in the target's switch syntax.
  for (const char* name :
       {"status", "quiet", "summary", "exclude", "excludefrom", "onefilesystem", "nofollow",
        "version", "help", "include", "includefrom", "threads", "progress"}) {
    EXPECT_NE(more.find("\n  " + sw(name) + " "), std::string::npos) << name << "\n" << more;
  }
  EXPECT_TRUE(more.ends_with("\n\n")) << more;
}

// However many threads read, the results are the same, byte for byte: the listing, a new list,
// and a comparison that finds new, missing and modified files, also in folders several levels
// below the walk's, which are listed and read ahead before the walk gets there.
TEST_F(OwnOptionsTest, ThreadsLeaveTheResultsAsTheyAre) {
  const auto writeDeepFolders = [this](const std::string& folder) {
    for (const std::string top : {"d", "e"}) {
      std::string path = folder + "/" + top;
      for (int level = 1; level <= 4; ++level) {
        path += "/l" + std::to_string(level);
        for (int k = 0; k < 6; ++k)
          writeFile(path + "/g" + std::to_string(k), std::string(level * 1000 + k * 313, 'y'));
      }
    }
  };
  writeDeepFolders("base");
  storeBaseList();
  writeBaseTree("t");
  writeDeepFolders("t");
  for (int k = 0; k < 40; ++k) writeFile("t/many/f" + std::to_string(k), std::string(k * 997, 'x'));
  ASSERT_EQ(::unlink(hostPath("t/b.txt").c_str()), 0);
  writeFile("t/a.txt", "changed");
  ASSERT_EQ(::unlink(hostPath("t/d/l1/l2/g1").c_str()), 0);
  writeFile("t/d/l1/l2/l3/g2", "changed");
  writeFile("t/e/l1/l2/l3/l4/new", "new");
  const auto runWith = [this](const std::string& threads, const std::string& list) {
    std::vector<std::string> arguments = {"t",         sw("compare"), "base.lst",
                                          sw("store"), list,          sw("status")};
    if (!threads.empty()) arguments.insert(arguments.end(), {sw("threads"), threads});
    return run(arguments);
  };
  const RunResult usual = runWith("", "usual.lst");
  EXPECT_EQ(usual.exitCode, 1 + 2 + 4) << usual.out;
  for (const std::string threads : {"1", "2", "4"}) {
    const RunResult limited = runWith(threads, threads + ".lst");
    EXPECT_EQ(limited.exitCode, usual.exitCode) << threads;
    EXPECT_EQ(limited.raw, usual.raw) << threads;
    EXPECT_EQ(readFile(threads + ".lst"), readFile("usual.lst")) << threads;
  }
  for (const std::string bad : {"0", "x", "-1", ""}) {
    const RunResult refused = run({"t", sw("threads"), bad});
    EXPECT_EQ(refused.exitCode, 255) << bad;
    EXPECT_EQ(refused.out, "unknown parameter '" + bad + "'\n") << bad;
  }
  EXPECT_EQ(run({"t", sw("threads")}).out, "not enough parameters\n");
}

// -progress only adds to the progress text on a terminal: redirected, every result, list and
// exit status is what it is without it, for a comparison with a new list and for a plain listing.
TEST_F(OwnOptionsTest, ProgressLeavesRedirectedResultsAsTheyAre) {
  storeBaseList();
  writeBaseTree("t");
  ASSERT_EQ(::unlink(hostPath("t/b.txt").c_str()), 0);
  writeFile("t/a.txt", "changed");
  writeFile("t/sub/new.txt", "n");
  const std::vector<std::vector<std::string>> cases = {
      {"t", sw("compare"), "base.lst", sw("store"), "LIST", sw("status")},
      {"t", sw("checksum"), "sha256"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    std::vector<std::string> plain = arguments;
    std::vector<std::string> withProgress = arguments;
    for (std::string& word : plain) word = word == "LIST" ? "plain.lst" : word;
    for (std::string& word : withProgress) word = word == "LIST" ? "progress.lst" : word;
    withProgress.push_back(sw("progress"));
    const RunResult usual = run(plain);
    const RunResult progress = run(withProgress);
    EXPECT_EQ(progress.exitCode, usual.exitCode) << arguments[1];
    EXPECT_EQ(progress.raw, usual.raw) << arguments[1];
    EXPECT_EQ(readFile("progress.lst"), readFile("plain.lst")) << arguments[1];
  }
}

// Words that no switch takes are reported, not dropped; the checks of the original options come
// first.
TEST_F(OwnOptionsTest, WordsNoSwitchTakesEndTheRun) {
  makeFolder("A");
  makeFolder("B");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"A", sw("hidden"), "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("system"), "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("i"), "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("ignoreerror"), "B", "C"}, "unknown parameter 'B'\n"},
      {{"A", sw("checksum"), "crc", "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("store"), "x.lst", "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("compare"), "x.lst", "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("status"), "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("quiet"), "B"}, "unknown parameter 'B'\n"},
      {{"A", sw("summary"), "B"}, "unknown parameter 'B'\n"},
      // The checks of the original options keep their messages.
      {{sw("hidden"), "x"}, "at least one path must be specified\n"},
      {{"A", sw("checksum"), "bogus", "B"},
       "only 'crc', 'md5', 'sha256', 'date' or 'none' can be used as checksum\n"},
      {{"A", sw("store"), "x", "y", sw("s"), "z"},
       "store may appear a maximum of 1 time as a parameter\n"},
  };
  for (const auto& [arguments, output] : cases) {
    const RunResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 255) << output;
    EXPECT_EQ(result.out, output);
  }
  // Nothing was created by a refused command line.
  EXPECT_FALSE(exists("x.lst"));
  // Words after the usage switch stay ignored.
  EXPECT_EQ(run({"A", sw("?"), "B"}).exitCode, 0);
}

}  // namespace
}  // namespace e2e
