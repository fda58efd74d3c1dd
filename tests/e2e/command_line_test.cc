// The command line as a user meets it: usage text, validation messages and exit codes.
#include <gtest/gtest.h>

#include "sandbox.h"

namespace e2e {
namespace {

// Adds nothing to Sandbox; it only gives the tests below a fixture name of their own.
class CommandLineTest : public Sandbox {};

// Every usage text starts with this: an empty line, the heading, an empty line and the two-space
// indent of the first form.
const char* kUsageStart = "\nUsage:\n\n  ";

TEST_F(CommandLineTest, UsageWithoutArgumentsOrWithHelp) {
  // The four argument lists show that the help switch wins wherever it stands: alone, after a
  // path, or after another switch with a word behind it.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {sw("?")}, {"x", sw("?")}, {sw("hidden"), sw("?"), "words"}}) {
    const RunResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 0);
    // rfind from position 0 can only match at the very start, so this checks a prefix.
    EXPECT_EQ(result.out.rfind(kUsageStart, 0), 0u) << result.out;
    EXPECT_TRUE(result.out.ends_with("differences.txt\"\n\n")) << result.out;
  }
  if (!targetIsWindows()) {
    // --help adds the lines of the options of our own after the same usage text.
    EXPECT_EQ(run({"--help"}).out.rfind(run({"-?"}).out, 0), 0u);
    EXPECT_EQ(run({"-h"}).out, run({"-?"}).out);
    EXPECT_NE(run({"-?"}).out.find("  tallyroot <'path'> [-store 'path']"), std::string::npos);
  }
}

// One refused command line and the whole text it must print; every case also expects exit code
// 255.
struct ValidationCase {
  std::vector<std::string> arguments;
  std::string output;
};

TEST_F(CommandLineTest, ValidationMessagesAndExitCodes) {
  // With "d" present, each refusal comes from the arguments and not from a missing path.
  makeFolder("d");
  writeFile("list.txt", "");
  // The cases show these rules. The first unknown switch is the one named, and an empty argument
  // is named as ''. An argument after a switch does not count as a path. Store and compare each
  // may appear once, whether spelled short or long. Checksum names are case-sensitive. A switch
  // without its value reports too few parameters. A list that cannot be opened has its error code
  // printed after the text.
  const std::vector<ValidationCase> cases = {
      {{"d", sw("hid")}, "unknown parameter '" + sw("hid") + "'\n"},
      {{"d", sw("?"), sw("bogus")}, "unknown parameter '" + sw("bogus") + "'\n"},
      {{"d", sw("bogus"), sw("worse")}, "unknown parameter '" + sw("bogus") + "'\n"},
      {{"d", ""}, "unknown parameter ''\n"},
      {{sw("hidden"), "d"}, "at least one path must be specified\n"},
      {{"d", sw("store"), "a", sw("s"), "b"},
       "store may appear a maximum of 1 time as a parameter\n"},
      {{"d", sw("c"), "a", sw("compare"), "b"},
       "compare may appear a maximum of 1 time as a parameter\n"},
      {{"d", sw("c"), "a", sw("compare"), "b", sw("s"), "x", sw("s"), "y"},
       "compare may appear a maximum of 1 time as a parameter\n"},
      {{"d", sw("checksum"), "CRC"},
       "only 'crc', 'md5', 'sha256', 'date' or 'none' can be used as checksum\n"},
      {{"d", sw("checksum")}, "not enough parameters\n"},
      {{"d", sw("store")}, "not enough parameters\n"},
      {{"d", sw("compare"), sw("hidden")}, "not enough parameters\n"},
      {{"d", sw("c"), "nothing-here.txt"}, "could not open the checksum file\n (0x2)"},
  };
  for (const ValidationCase& c : cases) {
    const RunResult result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 255) << c.output;
    EXPECT_EQ(result.out, c.output);
  }
}

TEST_F(CommandLineTest, SwitchNamesIgnoreLetterCase) {
  makeFolder("d");
  // Distinct list names: a Windows volume does not tell names apart by letter case.
  int n = 0;
  for (const char* name : {"STORE", "Store", "s", "S"}) {
    // Yields list1.txt to list4.txt in turn, one per spelling.
    const std::string list = "list" + std::to_string(++n) + ".txt";
    // Each spelling must act as store: the run succeeds and the named list exists.
    const RunResult result = run({"d", sw(name), list, sw("checksum"), "none"});
    EXPECT_EQ(result.exitCode, 0) << name;
    EXPECT_TRUE(exists(list)) << name;
  }
  if (!targetIsWindows()) {
    // On targets other than Windows, a doubled dash is accepted as the switch prefix too.
    EXPECT_EQ(run({"d", "--store", "dd.txt"}).exitCode, 0);
    EXPECT_TRUE(exists("dd.txt"));
  }
}

TEST_F(CommandLineTest, LaterChecksumOptionsAreIgnored) {
  writeFile("a.txt", "abc");
  // Only the first checksum value is used: "bogus" would be refused if it were read, yet the run
  // succeeds.
  const RunResult result = run({"a.txt", sw("checksum"), "crc", sw("checksum"), "bogus"});
  EXPECT_EQ(result.exitCode, 0);
  // 031a73ae is the value the crc type prints for the three bytes "abc".
  EXPECT_NE(result.out.find("checksum: 031a73ae"), std::string::npos) << result.out;
}

TEST_F(CommandLineTest, ExistingStoreFileIsRefusedAndUntouched) {
  makeFolder("d");
  writeFile("old.txt", "precious");
  const RunResult result = run({"d", sw("store"), "old.txt"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out,
            "could not create the checksum file\n (0x50)   Note: the file must be deleted before "
            "the call\n");
  // The refusal leaves the existing file's content as it was.
  EXPECT_EQ(readFile("old.txt"), "precious");
}

TEST_F(CommandLineTest, SameFileToCompareAndStoreIsRefused) {
  makeFolder("d");
  writeFile("l.txt", "");
  // Store refuses this because the compared list already exists. Only the start of the message is
  // checked, leaving the error code open.
  const RunResult result = run({"d", sw("compare"), "l.txt", sw("store"), "l.txt"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out.rfind("could not create the checksum file\n (0x", 0), 0u) << result.out;
}

TEST_F(CommandLineTest, EveryMissingPathIsReportedAndNothingIsWalked) {
  makeFolder("present");
  writeFile("present/f.txt", "x");
  // Both missing paths are reported in argument order before the run stops, and "present" is not
  // walked.
  const RunResult result = run({"gone1", "present", "gone2", sw("store"), "new.txt"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out, "file or folder '" + shown("gone1") + "' not found\nfile or folder '" +
                            shown("gone2") + "' not found\n");
  // The new list is already created when the missing paths are found, and stays empty.
  EXPECT_TRUE(exists("new.txt"));
  EXPECT_EQ(readFile("new.txt"), "");
}

TEST_F(CommandLineTest, PathsAreResolvedAgainstTheCurrentFolder) {
  makeFolder("a/b");
  writeFile("a/b/f.txt", "abc");
  RunOptions inB;
  inB.workingDirectory = hostPath("a/b");
  // The argument climbs out of a/b and back in, with a "." and a doubled separator; the printed
  // path is the plain full one.
  const RunResult result = run({native("../../a/./b//f.txt"), sw("checksum"), "none"}, inB);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, shown("a/b/f.txt") + "\n   -> length: 3\n");
  // The message names a/b/nothing although x does not exist, so the ".." is removed from the path
  // text without looking at the folders.
  const RunResult missing = run({native("./x/../nothing")}, inB);
  EXPECT_EQ(missing.out, "file or folder '" + shown("a/b/nothing") + "' not found\n");
}

TEST_F(CommandLineTest, PathsMustStandBeforeTheFirstSwitch) {
  makeFolder("d1");
  makeFolder("d2");
  writeFile("d1/a", "1");
  writeFile("d2/b", "2");
  // A path after a switch is not walked, and is not dropped silently either.
  const RunResult result = run({"d1", sw("hidden"), "d2", sw("checksum"), "none"});
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out, "unknown parameter 'd2'\n");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(CommandLineTest, MessagesFollowTheUsersLanguage) {
  // Each pair is a locale and the text the missing-path message must have in it; the French text
  // is written as escaped UTF-8 bytes.
  const std::vector<std::pair<std::string, std::string>> languages = {
      {"de_DE.UTF-8", "es muss mindestens ein Pfad angegeben werden\n"},
      {"fr_FR.UTF-8", "il faut sp\xc3\xa9\x63ifier au moins un chemin\n"},
      {"it_IT.UTF-8", "occorre indicare almeno un percorso\n"},
      {"en_US.UTF-8", "at least one path must be specified\n"},
  };
  for (const auto& [locale, text] : languages) {
    RunOptions options;
    // LANGUAGE is set empty so that it does not override the locale. LC_ALL, LC_MESSAGES and LANG
    // all name the same locale, so whichever one the program consults gives the same language.
    options.environment = {"LANGUAGE=", "LC_ALL=" + locale, "LC_MESSAGES=" + locale,
                           "LANG=" + locale};
    // A switch alone, with no path, gives the message that at least one path must be specified.
    const RunResult result = run({sw("hidden")}, options);
    EXPECT_EQ(result.exitCode, 255) << locale;
    EXPECT_EQ(result.out, text) << locale;
  }
}

}  // namespace
}  // namespace e2e
