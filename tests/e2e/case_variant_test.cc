// Names that differ only in letter case: on a case-sensitive file system two of them can
// share a folder and are two elements, while one name whose case changed is one element,
// modified. A comparison must tell the two apart and report each difference once.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>
#include <functional>

#include "sandbox.h"

namespace e2e {
namespace {

// Fixture whose helpers change the sandbox tree from the host side between the program's runs and
// build the output a case expects.
class CaseVariantTest : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    if (targetIsWindows()) GTEST_SKIP() << "Windows file names ignore letter case";
  }

  void remove(const std::string& relative) const {
    // With rm -rf a missing path still exits 0, so the cleanup at the start of each case works on
    // a fresh sandbox too.
    ASSERT_EQ(std::system(("rm -rf '" + hostPath(relative) + "'").c_str()), 0);
  }
  void rename(const std::string& from, const std::string& to) const {
    // The global qualifier reaches the C library call, which this member's own name would
    // otherwise hide.
    ASSERT_EQ(::rename(hostPath(from).c_str(), hostPath(to).c_str()), 0);
  }

  // Builds one line per result, the tag in brackets, a space, then the path as shown() prints it:
  // {'*', "r/a"} gives "[*] " followed by shown("r/a") and a newline.
  std::string tagged(const std::vector<std::pair<char, std::string>>& results) const {
    std::string out;
    for (const auto& [tag, path] : results)
      out += std::string("[") + tag + "] " + shown(path) + "\n";
    return out;
  }
};

// change runs between the store and the comparisons; results lists the expected report lines in
// the exact order they must appear.
struct CaseVariantCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> before;  // files and their contents
  std::function<void()> change;
  std::vector<std::pair<char, std::string>> results;
};

TEST_F(CaseVariantTest, EveryDifferenceIsReportedOnceUnderItsOwnName) {
  const std::vector<CaseVariantCase> cases = {
      {"a file replaced by a folder, a name that folds alike after it",
       {{"r/L", "1"}, {"r/l", "2"}},
       [this] {
         // File L becomes folder L while its case variant l stays: the file is deleted, the folder
         // and its content are added, and l is not reported.
         remove("r/L");
         writeFile("r/L/a", "3");
       },
       {{'-', "r/L"}, {'+', "r/L"}, {'+', "r/L/a"}}},
      {"a file renamed to upper case",
       {{"r/a.txt", "1"}, {"r/b", "2"}},
       [this] { rename("r/a.txt", "r/A.txt"); },
       {{'*', "r/A.txt"}}},
      {"a file renamed to lower case",
       {{"r/A.txt", "1"}, {"r/b", "2"}},
       [this] { rename("r/A.txt", "r/a.txt"); },
       {{'*', "r/a.txt"}}},
      {"a folder renamed in case, with its contents",
       {{"r/Dir/x", "1"}, {"r/Dir/Sub/y", "2"}, {"r/e", "3"}},
       [this] { rename("r/Dir", "r/dir"); },
       {{'*', "r/dir"}, {'*', "r/dir/Sub"}, {'*', "r/dir/Sub/y"}, {'*', "r/dir/x"}}},
      {"a folder renamed in case within a folder renamed in case",
       {{"r/D/Sub/X", "1"}, {"r/D/z", "2"}},
       [this] {
         // The inner folder is renamed while its parent still has the old name; every element
         // below the renamed folder is then reported as modified under its new name.
         rename("r/D/Sub", "r/D/sub");
         rename("r/D", "r/d");
       },
       {{'*', "r/d"}, {'*', "r/d/sub"}, {'*', "r/d/sub/X"}, {'*', "r/d/z"}}},
      {"two names, both unchanged", {{"r/A", "1"}, {"r/a", "2"}}, [] {}, {}},
      {"two names, the upper-case one deleted",
       {{"r/A", "1"}, {"r/a", "2"}},
       [this] { remove("r/A"); },
       {{'-', "r/A"}}},
      {"two names, the lower-case one deleted",
       {{"r/A", "1"}, {"r/a", "2"}, {"r/b", "3"}},
       [this] { remove("r/a"); },
       {{'-', "r/a"}}},
      {"an upper-case name added",
       {{"r/a", "1"}},
       [this] { writeFile("r/A", "2"); },
       {{'+', "r/A"}}},
      {"a lower-case name added",
       {{"r/A", "1"}},
       [this] { writeFile("r/a", "2"); },
       {{'+', "r/a"}}},
      {"two names, one modified",
       {{"r/A", "1"}, {"r/a", "2"}},
       [this] { writeFile("r/a", "22"); },
       {{'*', "r/a"}}},
      {"folder A and file a, a file in A deleted",
       {{"r/A/x.txt", "1"}, {"r/a", "2"}},
       [this] { remove("r/A/x.txt"); },
       {{'-', "r/A/x.txt"}}},
      {"folder A and file a, A deleted",
       {{"r/A/x.txt", "1"}, {"r/a", "2"}},
       [this] { remove("r/A"); },
       {{'-', "r/A"}, {'-', "r/A/x.txt"}}},
      {"folders A and a, a deleted",
       {{"r/A/x", "1"}, {"r/a/x", "2"}, {"r/b", "3"}},
       [this] { remove("r/a"); },
       {{'-', "r/a"}, {'-', "r/a/x"}}},
      {"nested, two names below a folder, one deleted",
       {{"r/d/A/x", "1"}, {"r/d/a/y", "2"}},
       [this] { remove("r/d/A"); },
       {{'-', "r/d/A"}, {'-', "r/d/A/x"}}},
      {"a file renamed in case and become a folder",
       {{"r/a", "1"}},
       [this] {
         // Unlike a rename in case, file a becoming folder A is one deletion and two additions.
         remove("r/a");
         writeFile("r/A/x", "2");
       },
       {{'-', "r/a"}, {'+', "r/A"}, {'+', "r/A/x"}}},
  };
  // The cases share one sandbox, so each first removes the tree and both lists and cannot see
  // another case's files.
  for (const CaseVariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    remove("r");
    remove("old.lst");
    remove("new.lst");
    makeFolder("r");
    for (const auto& [path, bytes] : c.before) writeFile(path, bytes);
    // The assertion ends the whole test at the first case whose store fails.
    ASSERT_EQ(run({"r", sw("store"), shown("old.lst"), sw("checksum"), "crc"}).exitCode, 0);
    c.change();
    const RunResult compared = run({"r", sw("compare"), shown("old.lst"), sw("checksum"), "crc"});
    // A comparison that reports differences is still expected to exit with 0.
    EXPECT_EQ(compared.exitCode, 0);
    // The comparison is exact, order included: in the folder case r/dir/Sub and its content come
    // before r/dir/x.
    EXPECT_EQ(compared.out, tagged(c.results));
    // Comparing while storing reports the same, and the new list then compares clean.
    const RunResult both = run({"r", sw("compare"), shown("old.lst"), sw("store"), shown("new.lst"),
                                sw("checksum"), "crc"});
    EXPECT_EQ(both.out, tagged(c.results));
    const RunResult again = run({"r", sw("compare"), shown("new.lst"), sw("checksum"), "crc"});
    // Empty output means no element was reported, so each case variant was stored under its own
    // name.
    EXPECT_EQ(again.out, "");
  }
}

}  // namespace
}  // namespace e2e
