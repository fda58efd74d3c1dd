// -details and -json: what a [*] result says differs, and results as JSON Lines read back with
// a real JSON parser; -summary's digest of the new list; the completion of every switch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <regex>

#include "json_value.h"
#include "sandbox.h"

namespace e2e {
namespace {

// Fixture whose helpers work on the host side: digests from the system's sha256sum to check the
// program's values against, file times, and one damaged tree shared by the JSON tests.
class ResultFormatsTest : public Sandbox {
 protected:
  // sha256sum prints the digest, then the file name; cut and substr keep only the 64 hex digits,
  // and substr also bounds a shorter or empty output.
  std::string sha256sum(const std::string& relative) const {
    return commandOutput("sha256sum '" + hostPath(relative) + "' | cut -c1-64").substr(0, 64);
  }
  // Sets access and modification time to the same count of seconds since the epoch; a failing
  // ASSERT here ends only this helper, not the calling test.
  void setModified(const std::string& relative, long seconds) const {
    struct utimbuf times {
      seconds, seconds
    };
    ASSERT_EQ(::utime(hostPath(relative).c_str(), &times), 0);
  }
  // The damaged copy: base stored, then one file longer, one changed in place, one renamed in
  // letter case, one deleted and one added.
  void storeAndDamage(const std::string& type) const {
    writeFile("t/grow.txt", "abc");
    writeFile("t/same.txt", "xyz");
    writeFile("t/case.txt", "k");
    writeFile("t/gone.txt", "g");
    ASSERT_EQ(run({"t", sw("store"), "t.lst", sw("checksum"), type}).exitCode, 0);
    writeFile("t/grow.txt", "abcdefg");
    // Same length of 3 bytes as before, so only the checksum can reveal this change.
    writeFile("t/same.txt", "XYZ");
    ASSERT_EQ(std::rename(hostPath("t/case.txt").c_str(), hostPath("t/Case.txt").c_str()), 0);
    ASSERT_EQ(std::remove(hostPath("t/gone.txt").c_str()), 0);
    writeFile("t/new.txt", "n");
  }
};

TEST_F(ResultFormatsTest, DetailsSayWhatDiffersStoredThenFound) {
  writeFile("t/grow.txt", "abc");
  writeFile("t/same.txt", "xyz");
  writeFile("t/case.txt", "k");
  ASSERT_EQ(run({"t", sw("store"), "t.lst", sw("checksum"), "sha256"}).exitCode, 0);
  // The stored digests are taken before the files are rewritten, because the details show stored
  // -> found and the old contents are gone afterwards.
  const std::string growBefore = sha256sum("t/grow.txt");
  const std::string sameBefore = sha256sum("t/same.txt");
  writeFile("t/grow.txt", "abcdefg");
  writeFile("t/same.txt", "XYZ");
  ASSERT_EQ(std::rename(hostPath("t/case.txt").c_str(), hostPath("t/Case.txt").c_str()), 0);
  // The two argument lists differ only by the trailing details switch, so the two outputs can be
  // set side by side.
  const std::vector<std::string> compare = {"t", sw("compare"), "t.lst", sw("checksum"), "sha256"};
  std::vector<std::string> withDetails = compare;
  withDetails.push_back(sw("details"));
  const RunResult plain = run(compare);
  const RunResult detailed = run(withDetails);
  EXPECT_EQ(detailed.exitCode, 0);
  // grow.txt differs in length and checksum, same.txt only in checksum since it stays 3 bytes
  // long, and Case.txt only in its name. The expected order puts the uppercase name first, as in
  // byte order.
  EXPECT_EQ(detailed.out, "[*] " + shown("t/Case.txt") + " (name case.txt -> Case.txt)\n" + "[*] " +
                              shown("t/grow.txt") + " (length 3 -> 7, checksum " + growBefore +
                              " -> " + sha256sum("t/grow.txt") + ")\n" + "[*] " +
                              shown("t/same.txt") + " (checksum " + sameBefore + " -> " +
                              sha256sum("t/same.txt") + ")\n");
  // Without the option every [*] line stays as it was.
  EXPECT_EQ(plain.out, "[*] " + shown("t/Case.txt") + "\n[*] " + shown("t/grow.txt") + "\n[*] " +
                           shown("t/same.txt") + "\n");
}

TEST_F(ResultFormatsTest, DetailsOfDatesAreTimesInUtc) {
  writeFile("d/f.txt", "abc");
  setModified("d/f.txt", 1700000000);  // 2023-11-14T22:13:20Z
  ASSERT_EQ(run({"d", sw("store"), "d.lst", sw("checksum"), "date"}).exitCode, 0);
  // 61 seconds after the stored time, so the found time expected below is 22:13:20 + 61 s =
  // 22:14:21.
  setModified("d/f.txt", 1700000061);
  const RunResult result =
      run({"d", sw("compare"), "d.lst", sw("checksum"), "date", sw("details")});
  // Seven fractional digits; the string includes the closing parenthesis and the line end, so it
  // can only match the end of the line.
  const std::string modified =
      "modified 2023-11-14T22:13:20.0000000Z -> 2023-11-14T22:14:21.0000000Z)\n";
  if (!targetIsWindows()) {
    EXPECT_EQ(result.out, "[*] " + shown("d/f.txt") + " (" + modified);
  } else {
    // Wine takes a file's creation time from the same clock as the modification time, so
    // both may have changed.
    EXPECT_EQ(result.out.rfind("[*] " + shown("d/f.txt") + " (", 0), 0u) << result.out;
    // Only the start and the end of the line are pinned down, so whatever is reported in between
    // is allowed.
    EXPECT_TRUE(result.out.ends_with(modified)) << result.out;
  }
}

TEST_F(ResultFormatsTest, JsonLinesOfAComparison) {
  // sha256 lets the JSON checksums be checked against the system's sha256sum.
  storeAndDamage("sha256");
  const RunResult result = run(
      {"t", sw("compare"), "t.lst", sw("store"), "n.lst", sw("checksum"), "sha256", sw("json")});
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<JsonValue> lines = parseJsonLines(result.out);
  // Five results and a summary object; the assert stops the test before any index past the end is
  // read.
  ASSERT_EQ(lines.size(), 6u) << result.out;
  std::vector<std::pair<std::string, std::string>> results;
  // k + 1 < size leaves out the last line, the summary, which has no result or path.
  for (std::size_t k = 0; k + 1 < lines.size(); ++k)
    results.emplace_back(lines[k]["result"].string(), lines[k]["path"].string());
  // Results come in path order, so the missing and the new file sit between the modified ones.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"modified", shown("t/Case.txt")},
      {"missing", shown("t/gone.txt")},
      {"modified", shown("t/grow.txt")},
      {"new", shown("t/new.txt")},
      {"modified", shown("t/same.txt")}};
  EXPECT_EQ(results, expected);
  const JsonValue& rename = lines[0];
  // A rename that changes only letter case reports exactly one changed attribute.
  EXPECT_EQ(rename["changed"].array().size(), 1u);
  EXPECT_EQ(rename["changed"].array()[0].string(), "name");
  EXPECT_EQ(rename["stored"]["name"].string(), "case.txt");
  EXPECT_EQ(rename["found"]["name"].string(), "Case.txt");
  const JsonValue& missing = lines[1];
  EXPECT_EQ(missing["stored"]["kind"].string(), "file");
  // A missing file still carries what the list held for it: one byte for gone.txt.
  EXPECT_EQ(missing["stored"]["length"].number(), 1);
  const JsonValue& grown = lines[2];
  EXPECT_EQ(grown["stored"]["length"].number(), 3);
  EXPECT_EQ(grown["found"]["length"].number(), 7);
  EXPECT_EQ(grown["found"]["checksum"].string(), sha256sum("t/grow.txt"));
  // Two changed attributes for grow.txt, matching the length and checksum that the details test
  // shows for the same change.
  EXPECT_EQ(grown["changed"].array().size(), 2u);
  const JsonValue& summary = lines.back();
  EXPECT_EQ(summary["summary"].string(), "completed");
  EXPECT_EQ(summary["new"].number(), 1);
  EXPECT_EQ(summary["missing"].number(), 1);
  EXPECT_EQ(summary["modified"].number(), 3);
  EXPECT_EQ(summary["unreadable"].number(), 0);
  // files counts the regular files found now: Case.txt, grow.txt, same.txt and new.txt; n.lst lies
  // outside the walked folder.
  EXPECT_EQ(summary["files"].number(), 4);
  // The digest is that of n.lst as written by the run, recomputed afterwards with sha256sum.
  EXPECT_EQ(summary["new_list_sha256"].string(), sha256sum("n.lst"));
}

TEST_F(ResultFormatsTest, JsonOfPrintedElementsAndUnreadableFiles) {
  writeFile("p/a.txt", "abc");
  writeFile("p/sub/b.txt", "");
  // With neither store nor compare, each element found is printed as one JSON object with its
  // kind, path, length and crc value.
  const RunResult printed = run({"p", sw("checksum"), "crc", sw("json")});
  EXPECT_EQ(printed.exitCode, 0);
  const std::vector<JsonValue> lines = parseJsonLines(printed.out);
  // a.txt, the folder sub, sub/b.txt and the summary; the walked root p has no object of its own.
  ASSERT_EQ(lines.size(), 4u) << printed.out;
  EXPECT_EQ(lines[0]["element"].string(), "file");
  EXPECT_EQ(lines[0]["path"].string(), shown("p/a.txt"));
  EXPECT_EQ(lines[0]["length"].number(), 3);
  EXPECT_EQ(lines[0]["checksum"].string(), "031a73ae");
  EXPECT_EQ(lines[1]["element"].string(), "folder");
  EXPECT_EQ(lines[1]["path"].string(), shown("p/sub"));
  EXPECT_EQ(lines[2]["path"].string(), shown("p/sub/b.txt"));
  EXPECT_EQ(lines[3]["summary"].string(), "completed");
  // folders is 2, counting p and sub, though only sub was printed.
  EXPECT_EQ(lines[3]["folders"].number(), 2);

  // The new list inside the walked folder cannot be read while the run holds it.
  const RunResult unreadable =
      run({"p", sw("store"), shown("p/n.lst"), sw("ignoreerror"), sw("json")});
  // The list is written inside p, so the walk meets it; ignoreerror lets the run go on to the
  // summary.
  const std::vector<JsonValue> objects = parseJsonLines(unreadable.out);
  // With store alone nothing is printed for readable files, leaving only the unreadable result and
  // the summary.
  ASSERT_EQ(objects.size(), 2u) << unreadable.out;
  EXPECT_EQ(objects[0]["result"].string(), "unreadable");
  EXPECT_EQ(objects[0]["path"].string(), shown("p/n.lst"));
  // The error number and its text depend on the platform, so only their presence is checked.
  EXPECT_GT(objects[0]["error"].number(), 0);
  EXPECT_FALSE(objects[0]["error_text"].string().empty());
  EXPECT_EQ(objects[1]["unreadable"].number(), 1);
}

TEST_F(ResultFormatsTest, JsonNamesAreExact) {
  // Characters beyond ASCII and beyond the code page, a quote and a backslash-free name with
  // a blank: all come back exactly.
  const std::vector<std::string> names = {"caf\xc3\xa9.txt", "\xf0\x9f\x98\x80 smile.txt",
                                          "quote\"d.txt", "\xe4\xb8\xad.txt"};
  for (const std::string& name : names) writeFile("n/" + name, "x");
  const RunResult result = run({"n", sw("checksum"), "none", sw("json")});
  const std::vector<JsonValue> lines = parseJsonLines(result.out);
  // One object per name plus the summary.
  ASSERT_EQ(lines.size(), names.size() + 1) << result.out;
  std::vector<std::string> found;
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    found.push_back(lines[k]["path"].string());
    // path_raw is expected only for names that are not valid UTF-8, as the next test shows; none
    // of these is.
    EXPECT_FALSE(lines[k].has("path_raw"));
  }
  // Found by search rather than by index, so the order in which names are reported does not
  // matter.
  for (const std::string& name : names)
    EXPECT_NE(std::find(found.begin(), found.end(), shown("n/" + name)), found.end()) << name;
  // The output is ASCII whatever the names: it reads the same in every code page.
  for (const unsigned char c : result.raw) EXPECT_LT(c, 0x80);
}

TEST_F(ResultFormatsTest, JsonNameThatIsNotUnicodeKeepsItsBytes) {
  if (targetIsWindows()) GTEST_SKIP() << "POSIX names are bytes; Windows names come from Wine";
  // 0xFF and 0xFE never occur in UTF-8, so this name is no valid UTF-8 text.
  writeFile("b/ok\xff\xfe.txt", "x");
  const RunResult result = run({"b", sw("checksum"), "none", sw("json")});
  const std::vector<JsonValue> lines = parseJsonLines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  // Each invalid byte comes out as the same three-byte sequence, so path alone cannot give the
  // name back.
  EXPECT_EQ(lines[0]["path"].string(), hostPath("b/ok") + "\xef\xbf\xbd\xef\xbf\xbd.txt");
  std::string bytes;
  // path_raw holds the whole host path as hex, two digits per byte; the loop turns each pair back
  // into a byte and ignores a trailing odd digit.
  const std::string hex = lines[0]["path_raw"].string();
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  EXPECT_EQ(bytes, hostPath("b/ok\xff\xfe.txt"));
}

TEST_F(ResultFormatsTest, SummaryGivesTheNewListsSha256) {
  writeFile("s/a.txt", "abc");
  RunOptions options;
  // The summary goes to standard error, so that stream is redirected to a file to be read back.
  options.stderrFile = hostPath("err.txt");
  ASSERT_EQ(run({"s", sw("store"), "s.lst", sw("summary")}, options).exitCode, 0);
  const std::string summary = readFile("err.txt");
  const std::string expected = ", 's.lst' SHA-256: " + sha256sum("s.lst");
  // Under Wine this file is read as written, not normalised like standard output, so its line ends
  // in CR LF there.
  EXPECT_NE(summary.find(expected + (targetIsWindows() ? "\r\n" : "\n")), std::string::npos)
      << summary;
  // Without a new list there is no digest.
  ASSERT_EQ(run({"s", sw("summary")}, options).exitCode, 0);
  // The second run truncates err.txt, so no digest from the first run can linger.
  EXPECT_EQ(readFile("err.txt").find("SHA-256"), std::string::npos);
}

TEST_F(ResultFormatsTest, Sha256IsNamedInTheUsageAndTheChecksumMessage) {
  const RunResult help = run({sw("help")});
  // The blanks after the switch name are part of the usage layout being matched.
  EXPECT_NE(help.out.find(sw("checksum") + "         : checksum used ('crc', 'md5', 'sha256',"),
            std::string::npos)
      << help.out;
  // Each switch starts its own usage line after two blanks and is followed by one.
  for (const char* name : {"details", "json"})
    EXPECT_NE(help.out.find("\n  " + sw(name) + " "), std::string::npos) << name;
  const RunResult wrong = run({"s", sw("checksum"), "sha1"});
  EXPECT_EQ(wrong.out, "only 'crc', 'md5', 'sha256', 'date' or 'none' can be used as checksum\n");
}

TEST_F(ResultFormatsTest, CompletionOffersEverySwitchTheHelpLists) {
  if (targetIsWindows()) GTEST_SKIP() << "the bash completion belongs to the Linux package";
  const std::string help = run({sw("help")}).out;
  const std::string completion =
      std::string(TALLYROOT_SOURCE_DIR) + "/resources/completion/tallyroot.bash";
  // Sources the script in a fresh bash and sets the words of a command line whose third word, "-",
  // is being completed. It then calls the completion function and prints each candidate on its own
  // line.
  const std::string offered =
      commandOutput("bash -c 'source \"" + completion +
                    "\"; COMP_WORDS=(tallyroot x -); COMP_CWORD=2; _tallyroot; printf \"%s\\n\" "
                    "\"${COMPREPLY[@]}\"'");
  // Only switches starting a usage line after two blanks are taken, not switches named inside
  // descriptions.
  const std::regex switchAtLineStart("\n  (-[a-z]+)");
  std::size_t listed = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), switchAtLineStart);
       it != std::sregex_iterator(); ++it, ++listed) {
    const std::string name = (*it)[1];
    EXPECT_NE(offered.find(name + "\n"), std::string::npos) << name << " not completed";
  }
  // Guards against a pattern that matches nothing, which would let the loop pass with no checks.
  EXPECT_GE(listed, 15u) << help;
  // The /ignoreerror switch shares the /checksum line of the usage text.
  EXPECT_NE(offered.find("-ignoreerror\n"), std::string::npos);
  // The pattern needs a letter right after one dash, so --version is never among the matched names
  // and is checked on its own.
  EXPECT_NE(offered.find("--version\n"), std::string::npos);
}

}  // namespace
}  // namespace e2e
