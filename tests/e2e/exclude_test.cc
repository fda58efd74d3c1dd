// -exclude and -excludefrom: which elements a store run leaves out, and a comparison with the
// same patterns against a list stored without them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "sandbox.h"

namespace e2e {
namespace {

class ExcludeTest : public Sandbox {
 protected:
  void writeTree() const {
    writeFile("t/a.txt", "a");
    writeFile("t/b.tmp", "b");
    writeFile("t/Keep.TMP", "k");
    writeFile("t/build/x.o", "x");
    writeFile("t/sub/build", "file named build");
    writeFile("t/sub/c.txt", "c");
    writeFile("t/sub/d.tmp", "d");
    writeFile("t/sub/deep/e.txt", "e");
  }

  // A pattern anchored with a leading '/' as the target's command line lets it through: for
  // the Windows program a leading '/' starts a switch, so '\\' anchors there.
  static std::string anchored(std::string pattern) {
    if (targetIsWindows() && pattern[0] == '/') pattern[0] = '\\';
    return pattern;
  }

  // The relative paths of a stored list, with '/' between levels.
  std::vector<std::string> storedPaths(const std::vector<std::string>& extra,
                                       const std::string& list) const {
    std::vector<std::string> arguments = {"t", sw("checksum"), "none", sw("store"), list};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const RunResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    std::vector<std::string> paths;
    const std::string text = fromUtf16le(readFile(list));
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      std::string path = line.substr(line.find('*') + 1);
      path = path.substr(0, path.find('|'));
      for (char& c : path) c = c == '\\' ? '/' : c;
      paths.push_back(path);
      at = end + 2;
    }
    return paths;
  }
};

TEST_F(ExcludeTest, PatternsLeaveElementsOutOfTheList) {
  writeTree();
  const std::vector<std::string> all = {"a.txt",     "b.tmp",    "build",         "build/x.o",
                                        "Keep.TMP",  "sub",      "sub/build",     "sub/c.txt",
                                        "sub/d.tmp", "sub/deep", "sub/deep/e.txt"};
  struct Case {
    std::vector<std::string> patterns;
    std::vector<std::string> left;  // what the list still holds
  };
  const std::vector<Case> cases = {
      {{}, all},
      // A name without '/' holds at every level; letter case is folded.
      {{"*.tmp"},
       {"a.txt", "build", "build/x.o", "sub", "sub/build", "sub/c.txt", "sub/deep",
        "sub/deep/e.txt"}},
      {{"**/*.tmp"},
       {"a.txt", "build", "build/x.o", "sub", "sub/build", "sub/c.txt", "sub/deep",
        "sub/deep/e.txt"}},
      // A trailing '/' matches folders only: the file sub/build stays.
      {{"**/build/"},
       {"a.txt", "b.tmp", "Keep.TMP", "sub", "sub/build", "sub/c.txt", "sub/d.tmp", "sub/deep",
        "sub/deep/e.txt"}},
      {{"**/build"},
       {"a.txt", "b.tmp", "Keep.TMP", "sub", "sub/c.txt", "sub/d.tmp", "sub/deep",
        "sub/deep/e.txt"}},
      // An excluded folder is not entered.
      {{"sub"}, {"a.txt", "b.tmp", "build", "build/x.o", "Keep.TMP"}},
      {{"sub/*"}, {"a.txt", "b.tmp", "build", "build/x.o", "Keep.TMP", "sub"}},
      {{"?.txt", "sub/deep/", "[bk]*"}, {"sub", "sub/d.tmp"}},
      // A leading '/' or "./" holds at the root only, as does a '/' inside.
      {{"/build"},
       {"a.txt", "b.tmp", "Keep.TMP", "sub", "sub/build", "sub/c.txt", "sub/d.tmp", "sub/deep",
        "sub/deep/e.txt"}},
      {{"./sub/"}, {"a.txt", "b.tmp", "build", "build/x.o", "Keep.TMP"}},
      {{"deep/"},
       {"a.txt", "b.tmp", "build", "build/x.o", "Keep.TMP", "sub", "sub/build", "sub/c.txt",
        "sub/d.tmp"}},
      {{"/deep/"}, all},
      {{"sub/*.txt"},
       {"a.txt", "b.tmp", "build", "build/x.o", "Keep.TMP", "sub", "sub/build", "sub/d.tmp",
        "sub/deep", "sub/deep/e.txt"}},
      // Include patterns keep what they match, what lies inside, and the folders on the way.
      {{"+sub/deep/**"}, {"sub", "sub/deep", "sub/deep/e.txt"}},
      {{"+*.txt"}, {"a.txt", "build", "sub", "sub/c.txt", "sub/deep", "sub/deep/e.txt"}},
      {{"+/sub", "*.tmp", "deep"}, {"sub", "sub/build", "sub/c.txt"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::string> extra;
    for (const std::string& pattern : c.patterns) {
      // "+" marks an include pattern.
      extra.push_back(sw(pattern[0] == '+' ? "include" : "exclude"));
      extra.push_back(anchored(pattern[0] == '+' ? pattern.substr(1) : pattern));
    }
    const std::string list = "l" + std::to_string(++n) + ".lst";
    EXPECT_EQ(storedPaths(extra, list), c.left) << (c.patterns.empty() ? "" : c.patterns[0]);
  }
}

TEST_F(ExcludeTest, ExcludeFileGivesTheSameResultAsTheOptions) {
  writeTree();
  writeFile("ex.txt", "# build output\r\n**/build/\r\n\r\n  **/*.tmp  \r\n");
  EXPECT_EQ(storedPaths({sw("excludefrom"), "ex.txt"}, "f.lst"),
            storedPaths({sw("exclude"), "**/build/", sw("exclude"), "**/*.tmp"}, "o.lst"));
  const RunResult missing = run({"t", sw("excludefrom"), "nothing.txt"});
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_EQ(missing.out, "could not read the exclude file 'nothing.txt' (0x2)\n");
  const RunResult noPattern = run({"t", sw("exclude")});
  EXPECT_EQ(noPattern.exitCode, 255);
  EXPECT_EQ(noPattern.out, "not enough parameters\n");
}

// Exclude files as editors and shells on Windows write them: Windows PowerShell 5.1's '>'
// writes UTF-16 LE with a byte-order mark, which was once taken for UTF-8 and then matched
// nothing. A file in no encoding of text is refused, never read as a file without patterns.
TEST_F(ExcludeTest, ExcludeFilesInTheEncodingsOfWindows) {
  writeTree();
  const std::vector<std::string> expected =
      storedPaths({sw("exclude"), "**/build/", sw("exclude"), "**/*.tmp"}, "o.lst");
  const std::string text = "# build output\r\n**/build/\r\n\r\n  **/*.tmp  \r\n";
  writeFile("utf16.txt", std::string("\xff\xfe", 2) + utf16le(text));
  EXPECT_EQ(storedPaths({sw("excludefrom"), "utf16.txt"}, "utf16.lst"), expected);
  writeFile("utf8bom.txt", "\xef\xbb\xbf" + text);
  EXPECT_EQ(storedPaths({sw("excludefrom"), "utf8bom.txt"}, "utf8bom.lst"), expected);

  const std::pair<const char*, std::string> refused[] = {
      {"not UTF-8", "**/build/\r\ncaf\xe9\r\n"},
      {"UTF-16 LE without its byte-order mark", utf16le(text)},
      {"UTF-16 of an odd length", std::string("\xff\xfe", 2) + utf16le(text) + "x"},
  };
  for (const auto& [what, bytes] : refused) {
    SCOPED_TRACE(what);
    writeFile("bad.txt", bytes);
    const RunResult result = run({"t", sw("excludefrom"), "bad.txt", sw("store"), "bad.lst"});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, "could not read the exclude file 'bad.txt' (0xd)\n");
    EXPECT_FALSE(exists("bad.lst")) << "refused before the new list is created";
  }
}

TEST_F(ExcludeTest, ComparisonPassesOverExcludedStoredLines) {
  writeTree();
  ASSERT_EQ(run({"t", sw("store"), "full.lst"}).exitCode, 0);
  // Changes only where the patterns look: a changed, a removed and a new .tmp file, and the
  // build folder's contents gone.
  writeFile("t/b.tmp", "changed");
  ASSERT_EQ(::unlink(hostPath("t/sub/d.tmp").c_str()), 0);
  writeFile("t/sub/new.tmp", "new");
  ASSERT_EQ(::unlink(hostPath("t/build/x.o").c_str()), 0);
  const std::vector<std::string> excludes = {sw("exclude"), "**/*.tmp", sw("exclude"), "build/"};

  std::vector<std::string> arguments = {"t", sw("compare"), "full.lst", sw("status")};
  const RunResult without = run(arguments);
  EXPECT_EQ(without.exitCode, 1 + 2 + 4) << without.out;
  arguments.insert(arguments.end(), excludes.begin(), excludes.end());
  const RunResult with = run(arguments);
  EXPECT_EQ(with.exitCode, 0) << with.out;
  EXPECT_EQ(with.out, "");

  // A change outside the patterns is still found.
  writeFile("t/sub/c.txt", "changed");
  const RunResult changed = run(arguments);
  EXPECT_EQ(changed.exitCode, 4);
  EXPECT_EQ(changed.out, "[*] " + shown("t/sub/c.txt") + "\n");
}

// A part of a tree checked against the whole tree's list: the stored lines outside the
// include patterns are passed over, those inside are checked as ever.
TEST_F(ExcludeTest, IncludeChecksAPartAgainstTheWholeList) {
  writeTree();
  ASSERT_EQ(run({"t", sw("store"), "whole.lst"}).exitCode, 0);
  writeFile("t/a.txt", "changed outside");
  ASSERT_EQ(::unlink(hostPath("t/build/x.o").c_str()), 0);
  writeFile("t/new.txt", "new outside");
  const std::vector<std::string> base = {"t", sw("compare"), "whole.lst", sw("status")};
  std::vector<std::string> part = base;
  part.insert(part.end(), {sw("include"), "sub/**"});
  const RunResult clean = run(part);
  EXPECT_EQ(clean.exitCode, 0) << clean.out;
  EXPECT_EQ(clean.out, "");

  writeFile("t/sub/c.txt", "changed inside");
  ASSERT_EQ(::unlink(hostPath("t/sub/deep/e.txt").c_str()), 0);
  writeFile("t/sub/n.txt", "new inside");
  const RunResult found = run(part);
  EXPECT_EQ(found.exitCode, 1 + 2 + 4) << found.out;
  EXPECT_EQ(found.out, "[*] " + shown("t/sub/c.txt") + "\n[-] " + shown("t/sub/deep/e.txt") +
                           "\n[+] " + shown("t/sub/n.txt") + "\n");

  // The same patterns from a file.
  writeFile("in.txt", "# the part to check\r\nsub/**\r\n");
  std::vector<std::string> fromFile = base;
  fromFile.insert(fromFile.end(), {sw("includefrom"), "in.txt"});
  const RunResult same = run(fromFile);
  EXPECT_EQ(same.exitCode, found.exitCode);
  EXPECT_EQ(same.out, found.out);
  const RunResult missing = run({"t", sw("includefrom"), "nothing.txt"});
  EXPECT_EQ(missing.exitCode, 255);
  const RunResult noPattern = run({"t", sw("include")});
  EXPECT_EQ(noPattern.exitCode, 255);
  EXPECT_EQ(noPattern.out, "not enough parameters\n");
}

// A pattern that matched nothing is named on standard error at the end; what goes to
// standard output, and the exit status, are those of the run without the message.
TEST_F(ExcludeTest, PatternsThatMatchedNothingAreNamed) {
  writeTree();
  RunOptions options;
  options.stderrFile = hostPath("err.txt");
  const RunResult result =
      run({"t", sw("checksum"), "none", sw("exclude"), "*.tmp", sw("exclude"), anchored("/deep"),
           sw("include"), "nowhere/**", sw("exclude"), "**/x.o"},
          options);
  const RunResult quiet =
      run({"t", sw("checksum"), "none", sw("exclude"), "*.tmp", sw("include"), "nowhere/**"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, quiet.out);
  std::string errors = readFile("err.txt");
  errors.erase(std::remove(errors.begin(), errors.end(), '\r'), errors.end());
  // "**/x.o" matched nothing walked: the folder it lies in was left outside the includes.
  EXPECT_EQ(errors,
            "tallyroot: the pattern 'nowhere/**' matched nothing\n"
            "tallyroot: the pattern '" +
                anchored("/deep") +
                "' matched nothing\n"
                "tallyroot: the pattern '**/x.o' matched nothing\n");
}

// Names that hold characters Windows forbids, and characters beyond the BMP, are matched by
// the patterns that name them.
TEST_F(ExcludeTest, PatternsMatchEveryCharacterOfANameAsOne) {
  writeFile("t/\xF0\x9F\x98\x80.txt", "smiley");
  writeFile("t/ab.txt", "two");
  const std::vector<std::string> cases[] = {{"?.txt", "ab.txt"},
                                            {"[\xF0\x9F\x98\x80].txt", "ab.txt"}};
  int n = 0;
  for (const std::vector<std::string>& c : cases) {
    const std::string list = "u" + std::to_string(++n) + ".lst";
    EXPECT_EQ(storedPaths({sw("exclude"), c[0]}, list), std::vector<std::string>{c[1]}) << c[0];
  }
  if (targetIsWindows()) return;  // the names below exist on POSIX only
  writeFile("t/a:b", "colon");
  writeFile("t/q\"|<>", "quotes");
  writeFile(
      "t/c\x01"
      "d",
      "control");
  EXPECT_EQ(storedPaths({sw("exclude"), "*.txt", sw("exclude"), "a:b", sw("exclude"), "q\"|<>",
                         sw("exclude"),
                         "c\x01"
                         "d"},
                        "p.lst"),
            std::vector<std::string>{});
}

// A folder-only pattern leaves a stored folder out of a comparison: a file that now stands
// in its place is new, and nothing is missing.
TEST_F(ExcludeTest, FolderOnlyPatternPassesOverAStoredFolderNowAFile) {
  writeFile("t/x1/inside.txt", "i");
  writeFile("t/keep.txt", "k");
  ASSERT_EQ(run({"t", sw("store"), "before.lst"}).exitCode, 0);
  ASSERT_EQ(::unlink(hostPath("t/x1/inside.txt").c_str()), 0);
  ASSERT_EQ(::rmdir(hostPath("t/x1").c_str()), 0);
  writeFile("t/x1", "now a file");
  const RunResult result =
      run({"t", sw("compare"), "before.lst", sw("status"), sw("exclude"), "x1/"});
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_EQ(result.out, "[+] " + shown("t/x1") + "\n");
}

}  // namespace
}  // namespace e2e
