// Checksum lists: what a store run writes, byte for byte, and what a comparison reports.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <utility>

#include "sandbox.h"
#include "started_program.h"

namespace e2e {
namespace {

class ListTest : public Sandbox {
 protected:
  std::string storedList(const std::vector<std::string>& arguments,
                         const std::string& list = "list.txt") {
    std::vector<std::string> all = arguments;
    all.push_back(sw("store"));
    all.push_back(shown(list));
    const RunResult result = run(all);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, "") << "a store run prints nothing but errors";
    return fromUtf16le(readFile(list));
  }

  RunResult compare(std::vector<std::string> arguments, const std::string& list = "list.txt") {
    arguments.push_back(sw("compare"));
    arguments.push_back(shown(list));
    return run(arguments);
  }

  // The tagged result lines a redirected comparison prints, with the sandbox as root.
  std::string tagged(const std::vector<std::pair<char, std::string>>& results) const {
    std::string out;
    for (const auto& [tag, path] : results)
      out += std::string("[") + tag + "] " + shown(path) + "\n";
    return out;
  }
};

TEST_F(ListTest, EachChecksumTypeWritesItsLineFormat) {
  writeFile("notes.txt", std::string(120, 'n'));
  writeFile("data/b.txt", "abc");
  writeFile("data/A/x.bin", "123456789");
  writeFile("data/empty", "");
  EXPECT_EQ(storedList({"data", "notes.txt", sw("checksum"), "none"}, "none.lst"),
            "0*notes.txt|120\r\n1*A||\r\n1*A\\x.bin|9\r\n1*b.txt|3\r\n1*empty|0\r\n");
  EXPECT_EQ(storedList({"data", sw("checksum"), "crc"}, "crc.lst"),
            "0*A||\r\n0*A\\x.bin|9|0328b978\r\n0*b.txt|3|031a73ae\r\n0*empty|0|00000000\r\n");
  EXPECT_EQ(storedList({"data"}, "md5.lst"),
            "0*A||\r\n0*A\\x.bin|9|94e7f925 38453b32 1f18f585 0b4d621b\r\n"
            "0*b.txt|3|98500190 b04fd23c 7d3f96d6 727fe128\r\n"
            "0*empty|0|d98c1dd4 04b2008f 980980e9 7e42f8ec\r\n");
  const std::string date = storedList({native("data/b.txt"), sw("checksum"), "date"}, "date.lst");
  EXPECT_TRUE(date.rfind("0*b.txt|3|", 0) == 0) << date;
  EXPECT_NE(date.find(','), std::string::npos);
  // UTF-16 little-endian without a byte-order mark: the first bytes are '0', 0.
  const std::string raw = readFile("md5.lst");
  EXPECT_EQ(raw.substr(0, 4), std::string("0\0*\0", 4));
  EXPECT_EQ(raw.size() % 2, 0u);
}

TEST_F(ListTest, ComparingAnUnchangedTreeReportsNothing) {
  writeFile("t/a", "1");
  writeFile("t/sub/b", "22");
  writeFile("t/sub/deeper/c", "333");
  writeFile("t/\xc3\xa9t\xc3\xa9", "4444");
  for (const char* type : {"crc", "md5", "date", "none"}) {
    const std::string list = std::string(type) + ".lst";
    storedList({"t", sw("checksum"), type}, list);
    const RunResult result = compare({"t", sw("checksum"), type}, list);
    EXPECT_EQ(result.exitCode, 0) << type;
    EXPECT_EQ(result.out, "") << type;
  }
}

TEST_F(ListTest, WorkedExampleComesOutExactly) {
  writeFile("data/A/x.bin", std::string(4096, 'x'));
  writeFile("data/b.txt", std::string(12, 'b'));
  writeFile("data/c.txt", std::string(5, 'c'));
  storedList({"data", sw("checksum"), "none"});
  writeFile("data/A/y.bin", "y");
  ::unlink(hostPath("data/b.txt").c_str());
  writeFile("data/c.txt", std::string(6, 'c'));
  writeFile("data/d.txt", "d");
  const RunResult result = compare({"data", sw("checksum"), "none"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(
      result.out,
      tagged(
          {{'+', "data/A/y.bin"}, {'-', "data/b.txt"}, {'*', "data/c.txt"}, {'+', "data/d.txt"}}));
}

struct MergeCase {
  const char* name;
  std::function<void(const Sandbox&)> before;
  std::function<void(const Sandbox&)> after;
  std::vector<std::pair<char, std::string>> results;
};

class MergeTest : public ListTest {
 public:
  void write(const std::string& relative, const std::string& bytes) const {
    writeFile(relative, bytes);
  }
  void folder(const std::string& relative) const { makeFolder(relative); }
  void remove(const std::string& relative) const {
    ASSERT_EQ(std::system(("rm -rf '" + hostPath(relative) + "'").c_str()), 0);
  }
  void rename(const std::string& from, const std::string& to) const {
    ASSERT_EQ(::rename(hostPath(from).c_str(), hostPath(to).c_str()), 0);
  }
};

TEST_F(MergeTest, ChangesAreReportedInWalkOrder) {
  const auto base = [this](const Sandbox&) {
    write("r/a.txt", "a");
    write("r/gone/one", "1");
    write("r/gone/two/three", "3");
    write("r/keep/f", "f");
    write("r/m", "m");
    write("r/z.txt", "z");
  };
  const std::vector<MergeCase> cases = {
      {"a deleted folder and all below it",
       base,
       [this](const Sandbox&) { remove("r/gone"); },
       {{'-', "r/gone"}, {'-', "r/gone/one"}, {'-', "r/gone/two"}, {'-', "r/gone/two/three"}}},
      {"a new folder with contents",
       base,
       [this](const Sandbox&) {
         write("r/new/x", "x");
         folder("r/new/empty");
       },
       {{'+', "r/new"}, {'+', "r/new/empty"}, {'+', "r/new/x"}}},
      {"a case-only rename is a modification",
       base,
       [this](const Sandbox&) { rename("r/a.txt", "r/A.txt"); },
       {{'*', "r/A.txt"}}},
      {"a file replaced by a folder",
       base,
       [this](const Sandbox&) {
         remove("r/m");
         write("r/m/inside", "i");
       },
       {{'-', "r/m"}, {'+', "r/m"}, {'+', "r/m/inside"}}},
      {"a folder replaced by a file",
       base,
       [this](const Sandbox&) {
         remove("r/keep");
         write("r/keep", "now a file");
       },
       {{'+', "r/keep"}, {'-', "r/keep"}, {'-', "r/keep/f"}}},
      {"the last elements deleted",
       base,
       [this](const Sandbox&) {
         remove("r/m");
         remove("r/z.txt");
       },
       {{'-', "r/m"}, {'-', "r/z.txt"}}},
      {"a changed length and content",
       base,
       [this](const Sandbox&) {
         write("r/keep/f", "g");
         write("r/m", "mm");
       },
       {{'*', "r/keep/f"}, {'*', "r/m"}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    remove("r");
    c.before(*this);
    remove("list.txt");
    storedList({"r", sw("checksum"), "crc"});
    c.after(*this);
    const RunResult result = compare({"r", sw("checksum"), "crc"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, tagged(c.results));
  }
}

TEST_F(ListTest, ListOfAnotherChecksumTypeIsRefusedOnce) {
  // Not every file reported as modified: the list says once that its type differs.
  writeFile("t/a", "1");
  writeFile("t/s/b", "2");
  storedList({"t", sw("checksum"), "crc"});
  const RunResult result = compare({"t"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out,
            "the checksum list was stored with another checksum type\n   in the list: 'crc'\n"
            "   in this run: 'md5'\n");
}

TEST_F(ListTest, EmptyListShowsEverythingNew) {
  writeFile("t/a", "1");
  writeFile("t/s/b", "2");
  writeFile("empty.lst", "");
  EXPECT_EQ(compare({"t"}, "empty.lst").out, tagged({{'+', "t/a"}, {'+', "t/s"}, {'+', "t/s/b"}}));
}

TEST_F(ListTest, CompareAndStoreTwiceOnAnUnchangedTree) {
  writeFile("t/a", "1");
  writeFile("t/s/b", "2");
  writeFile("empty.lst", "");
  const RunResult first =
      run({"t", sw("compare"), shown("empty.lst"), sw("store"), shown("one.lst")});
  EXPECT_EQ(first.out, tagged({{'+', "t/a"}, {'+', "t/s"}, {'+', "t/s/b"}}));
  EXPECT_EQ(readFile("one.lst"), (storedList({"t"}, "plain.lst"), readFile("plain.lst")));
  const RunResult second =
      run({"t", sw("compare"), shown("one.lst"), sw("store"), shown("two.lst")});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(readFile("two.lst"), readFile("one.lst"));
}

TEST_F(ListTest, NewUnreadableFileIsNewThenAnError) {
  writeFile("t/a", "1");
  writeFile("old.lst", "");
  // The new list lies in the walked folder; the run holds it open, so it cannot be read.
  const RunResult result =
      run({"t", sw("compare"), shown("old.lst"), sw("store"), shown("t/b.lst")});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out, tagged({{'+', "t/a"}, {'+', "t/b.lst"}, {'e', "t/b.lst"}}));
  // The new list ends with the line before the file that failed.
  const std::string list = fromUtf16le(readFile("t/b.lst"));
  EXPECT_TRUE(list.rfind("0*a|1|", 0) == 0) << list;
  EXPECT_EQ(list.find("\r\n"), list.size() - 2) << list;
}

TEST_F(ListTest, StoredLinesNothingReachedAreReportedMissing) {
  writeFile("one/a", "1");
  writeFile("two/b", "2");
  writeFile("f.txt", "3");
  writeFile("g.txt", "4");
  // Stored with more arguments than the comparison walks: lines of the argument that is no
  // longer given, and lines after a file argument's own line.
  // They have no root in this run: they are shown below their stored path index.
  storedList({"one", "two", sw("checksum"), "none"});
  EXPECT_EQ(compare({"one", sw("checksum"), "none"}).out, "[-] " + native("<1>/b") + "\n");
  storedList({"f.txt", "g.txt", sw("checksum"), "none"}, "files.lst");
  EXPECT_EQ(compare({"f.txt", sw("checksum"), "none"}, "files.lst").out,
            "[-] " + native("<1>/g.txt") + "\n");
}

TEST_F(ListTest, StoredLinesOfArgumentsNotGivenTellTheirArgumentApart) {
  writeFile("one/a", "1");
  writeFile("two/sub/b", "2");
  writeFile("three/sub/b", "3");
  storedList({"one", "two", "three", sw("checksum"), "none"});
  const RunResult result = compare({"one", sw("checksum"), "none"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "[-] " + native("<1>/sub") + "\n[-] " + native("<1>/sub/b") + "\n[-] " +
                            native("<2>/sub") + "\n[-] " + native("<2>/sub/b") + "\n");
}

TEST_F(ListTest, PathIndexesCompareAsNumbers) {
  std::vector<std::string> arguments;
  for (int i = 0; i < 12; ++i) {
    // std::string("d") +, not "d" +: GCC 12 reports a -Wrestrict false positive for a
    // literal + temporary string when optimising.
    const std::string folder = std::string("d") + std::to_string(100 + i);
    writeFile(folder + "/f", std::to_string(i));
    arguments.push_back(folder);
  }
  arguments.push_back(sw("checksum"));
  arguments.push_back("none");
  storedList(arguments);
  ::unlink(hostPath("d109/f").c_str());
  writeFile("d110/g", "new");
  EXPECT_EQ(compare(arguments).out, tagged({{'-', "d109/f"}, {'+', "d110/g"}}));
}

TEST_F(ListTest, ListsThatAreNotOursAreRefused) {
  writeFile("t/a", "1");
  const std::string good = utf16le("0*a|1\r\n");
  const std::vector<std::pair<const char*, std::string>> lists = {
      {"odd length", good + "x"},
      {"no bar", utf16le("0*a\r\n")},
      {"no line end", good + utf16le("0*b|1")},
      {"UTF-8 text", "0*a|1\r\n"},
      {"no index", utf16le("*a|1\r\n")},
      {"line too long", utf16le("0*" + std::string(40000, 'x') + "|1\r\n")},
  };
  for (const auto& [name, bytes] : lists) {
    SCOPED_TRACE(name);
    writeFile("bad.lst", bytes);
    const RunResult result = compare({"t", sw("checksum"), "none"}, "bad.lst");
    EXPECT_EQ(result.exitCode, 255);
    // The message's own form, and nothing after it: the run ends there.
    EXPECT_TRUE(result.out.ends_with("could not open the checksum file\n (0xd)")) << result.out;
  }
  writeFile("bom.lst", std::string("\xff\xfe", 2) + good);
  const RunResult bom = compare({"t", sw("checksum"), "none"}, "bom.lst");
  EXPECT_EQ(bom.exitCode, 0);
  EXPECT_EQ(bom.out, "");
}

// Lines swapped or repeated by hand would make unchanged elements show as missing and new. A
// list whose key does not sort after the key before it is refused where the merge reaches the
// pair, with the message of a list that is not ours and the line's number, and nothing is
// reported for the lines after it.
TEST_F(ListTest, ListsOutOfOrderAreRefused) {
  for (const char* name : {"t/a", "t/b", "t/c", "t/d", "t/e"}) writeFile(name, name);
  const std::string stored = storedList({"t", sw("checksum"), "none"});
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < stored.size();) {
    const std::size_t end = stored.find("\r\n", at) + 2;
    lines.push_back(stored.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(lines.size(), 5u);
  // A change before the pair out of order is reported; "e" is gone, after it, and is not.
  writeFile("t/a", "changed");
  ::unlink(hostPath("t/e").c_str());
  struct Case {
    const char* name;
    std::vector<int> order;  // the stored lines, by index, as the damaged list holds them
    int line;                // the number of the line out of order
  };
  const Case cases[] = {
      {"two lines swapped", {0, 2, 1, 3, 4}, 3},
      {"two lines swapped across another", {0, 3, 2, 1, 4}, 3},
      {"a line repeated", {0, 1, 1, 2, 3, 4}, 3},
      {"a line repeated later", {0, 1, 2, 1, 3, 4}, 4},
      {"the first line repeated", {0, 0, 1, 2, 3, 4}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged;
    for (const int k : c.order) damaged += lines[k];
    writeFile("damaged.lst", utf16le(damaged));
    const RunResult result = compare({"t", sw("checksum"), "none", sw("status")}, "damaged.lst");
    EXPECT_EQ(result.exitCode, 255);
    const std::string refusal = "could not open the checksum file\n (0xd) " + shown("damaged.lst") +
                                ":" + std::to_string(c.line);
    // The changed "a" comes first unless its own line is the one repeated.
    const std::string before = c.order[1] == 0 ? "" : tagged({{'*', "t/a"}});
    EXPECT_EQ(result.out, before + refusal);
  }
}

// What the program writes itself is in order, whatever the names and the arguments: names
// that differ only in case, that sort between a folder and its contents, several folder and
// file arguments, the same folder twice, more than ten arguments.
TEST_F(ListTest, ListsTheProgramWroteCompareClean) {
  writeFile("t/a b", "1");
  writeFile("t/a/x", "2");
  writeFile("t/a.txt", "3");
  writeFile("t/a-b/y", "4");
  writeFile("t/\xc3\xa9t\xc3\xa9", "5");
  writeFile("t/Z", "6");
  writeFile("t/_", "7");
  writeFile("u/sub/deep/z", "8");
  writeFile("f.txt", "9");
  const bool caseSensitive = !targetIsWindows();
  if (caseSensitive) {
    writeFile("t/A", "10");
    writeFile("t/A.txt", "11");
    writeFile("t/\xc3\x89T\xc3\x89", "12");
    writeFile("t/B/inner", "13");
    writeFile("t/b", "14");
  }
  std::vector<std::string> many;
  for (int i = 0; i < 6; ++i) many.insert(many.end(), {"t", native("u/sub")});
  const std::vector<std::vector<std::string>> argumentSets = {
      {"t"},
      {"t", "f.txt", "u", native("t/a.txt")},
      {"u", "t", "u", "f.txt"},
      many,
  };
  int n = 0;
  for (const std::vector<std::string>& arguments : argumentSets) {
    SCOPED_TRACE(arguments.size());
    const std::string list = "clean" + std::to_string(++n) + ".lst";
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {sw("checksum"), "crc"});
    storedList(all, list);
    all.push_back(sw("status"));
    const RunResult result = compare(all, list);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, "");
    // A comparison that stores the next list as well.
    const std::string next = "next" + std::to_string(n) + ".lst";
    std::vector<std::string> both = all;
    both.insert(both.end(), {sw("compare"), shown(list), sw("store"), shown(next)});
    const RunResult twice = run(both);
    EXPECT_EQ(twice.exitCode, 0) << twice.out;
    EXPECT_EQ(readFile(next), readFile(list));
  }
}

TEST_F(ListTest, FailedWriteToTheNewListIsAFailure) {
  if (targetIsWindows()) GTEST_SKIP() << "the full disk is simulated with a POSIX file size limit";
  for (int i = 0; i < 3000; ++i) writeFile("t/file" + std::to_string(i), "x");
  for (int i = 0; i < 20; ++i) writeFile("small/file" + std::to_string(i), "x");
  writeFile("empty.lst", "");
  // A stored list whose last line is not one of ours: the comparison stops at the end of the
  // walk, with the new list's lines still held back.
  ASSERT_EQ(run({"small", sw("store"), shown("broken.lst"), sw("checksum"), "none"}).exitCode, 0);
  writeFile("broken.lst", readFile("broken.lst") + utf16le("0*zz\r\n"));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // before the new list's switch
    const char* list;
    long long fileSizeLimit;
  };
  const Case cases[] = {
      {"store, the disk fills in the middle", {"t"}, "full.lst", 4096},
      {"compare and store", {"t", sw("compare"), shown("empty.lst")}, "full2.lst", 4096},
      // Small enough to be written in one piece at the end: it fails there, as loudly.
      {"store of a list written only at the end", {"small"}, "small.lst", 256},
      // The lines held back are written when the run stops for another reason: that write
      // fails as loudly, after the reason.
      {"compare and store stopped by the stored list",
       {"small", sw("compare"), shown("broken.lst")},
       "stopped.lst",
       256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {sw("store"), shown(c.list), sw("checksum"), "none"});
    RunOptions fullDisk;
    fullDisk.fileSizeLimit = c.fileSizeLimit;
    const RunResult result = run(arguments, fullDisk);
    EXPECT_EQ(result.exitCode, 255);
    // The file size limit fails the write with EFBIG, which has no Windows twin. The run ends
    // with the report, given once however many writes failed, with the list's name as given
    // and in no result's form: "[e] <path>" would count the list as an unreadable file.
    const std::string report =
        "could not create the checksum file '" + shown(c.list) + "' (0x2000001b)\n";
    EXPECT_TRUE(result.out.ends_with(report))
        << result.out.substr(result.out.size() > 200 ? result.out.size() - 200 : 0);
    EXPECT_EQ(result.out.find(report), result.out.size() - report.size());
    EXPECT_EQ(result.out.find("[e] "), std::string::npos);

    // The same on a terminal, where results take two lines ("<path>", "   -> ...").
    const std::string terminalList = std::string("tty-") + c.list;
    std::vector<std::string> argv = {nativeProgram()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.insert(argv.end(), {"-store", shown(terminalList), "-checksum", "none"});
    StartOptions terminal;
    terminal.workingDirectory = root_;
    terminal.terminal = true;
    terminal.stdoutToTerminal = true;
    terminal.fileSizeLimit = c.fileSizeLimit;
    StartedProgram program(argv, terminal);
    const int status = program.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255);
    const std::string& screen = program.terminalBytes();
    const std::string shownReport =
        "could not create the checksum file '" + shown(terminalList) + "' (0x2000001b)\r\n";
    EXPECT_NE(screen.find(shownReport), std::string::npos) << screen;
    EXPECT_EQ(screen.find(shown(terminalList) + "\r\n   -> "), std::string::npos) << screen;
  }
}

TEST_F(ListTest, OddNamesAreStoredAndComparedWithoutSpuriousDifferences) {
  if (targetIsWindows()) GTEST_SKIP() << "such names exist on POSIX only";
  writeFile(std::string("t/bar|name"), "1");
  writeFile(std::string("t/line\nfeed"), "2");
  writeFile(std::string("t/back\\slash/inner"), "3");
  writeFile(std::string("t/bad\xff\xfe"), "4");
  writeFile(std::string("t/star*colon:"), "5");
  storedList({"t"});
  const RunResult result = compare({"t"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  // The separator between levels is the one backslash a list line holds.
  const std::string list = readFile("list.txt");
  EXPECT_NE(list.find(utf16le("0*back\xef\x81\x9cslash\\inner|1|")), std::string::npos);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(ListTest, ListsCrossBetweenTheLinuxAndTheWindowsProgram) {
  if (!targetIsWindows()) GTEST_SKIP() << "needs the Windows program under Wine";
  writeFile("t/a.txt", "abc");
  writeFile("t/sub/deeper/b.bin", std::string(5000, 'b'));
  writeFile("t/\xc3\xa9t\xc3\xa9 \xe2\x82\xac.txt", "euro");
  // Characters that the C library and the Windows runtime once folded differently (capital I
  // with dot, title-case digraphs, theta symbol, capital sharp s, ohm, kelvin, angstrom), each
  // in a name between two names around its lower-case form: another fold changes the order.
  const std::pair<const char*, const char*> folds[] = {
      {"\xc4\xb0", "i"},
      {"\xc7\x85", "\xc7\x86"},
      {"\xc7\x88", "\xc7\x89"},
      {"\xc7\x8b", "\xc7\x8c"},
      {"\xc7\xb2", "\xc7\xb3"},
      {"\xcf\xb4", "\xce\xb8"},
      {"\xe1\xba\x9e", "\xc3\x9f"},
      {"\xe2\x84\xa6", "\xcf\x89"},
      {"\xe2\x84\xaa", "k"},
      {"\xe2\x84\xab", "\xc3\xa5"},
  };
  for (const auto& [upper, lower] : folds) {
    writeFile(std::string("t/folds/") + lower + "a.txt", "a");
    writeFile(std::string("t/folds/") + upper + "m.txt", "m");
    writeFile(std::string("t/folds/") + lower + "z.txt", "z");
  }
  RunOptions linux;
  linux.nativeProgram = true;
  for (const char* type : {"md5", "crc", "none"}) {
    SCOPED_TRACE(type);
    const std::string linuxList = std::string("linux-") + type + ".lst";
    const std::string windowsList = std::string("windows-") + type + ".lst";
    ASSERT_EQ(run({"t", "-checksum", type, "-store", linuxList}, linux).exitCode, 0);
    ASSERT_EQ(run({"t", sw("checksum"), type, sw("store"), windowsList}).exitCode, 0);
    EXPECT_EQ(readFile(windowsList), readFile(linuxList));
    const RunResult onWindows = run({"t", sw("checksum"), type, sw("compare"), linuxList});
    EXPECT_EQ(onWindows.exitCode, 0);
    EXPECT_EQ(onWindows.out, "");
    const RunResult onLinux = run({"t", "-checksum", type, "-compare", windowsList}, linux);
    EXPECT_EQ(onLinux.exitCode, 0);
    EXPECT_EQ(onLinux.out, "");
  }
}

}  // namespace
}  // namespace e2e
