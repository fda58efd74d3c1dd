// The checksum type sha256: printed, stored and compared like md5, with values equal to those
// of coreutils' sha256sum on the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "sandbox.h"

namespace e2e {
namespace {

class Sha256Test : public Sandbox {
 protected:
  // What sha256sum prints for a file of the sandbox: its 64 hex digits.
  std::string sha256sum(const std::string& relative) const {
    const std::string command = "sha256sum '" + hostPath(relative) + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "(sha256sum did not start)";
    char digits[65] = {};
    const std::size_t got = std::fread(digits, 1, 64, pipe);
    ::pclose(pipe);
    return std::string(digits, got);
  }

  std::string storedList(std::vector<std::string> arguments, const std::string& list) {
    arguments.push_back(sw("store"));
    arguments.push_back(shown(list));
    const RunResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, "");
    return fromUtf16le(readFile(list));
  }

  static std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
  }
};

constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST_F(Sha256Test, DefaultRunPrintsLengthAndSixtyFourHexDigits) {
  writeFile("data/a.txt", "abc");
  writeFile("data/empty", "");
  const RunResult result = run({"data", sw("checksum"), "sha256"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, shown("data/a.txt") + "\n   -> length: 3 -> checksum: " + kAbc + "\n" +
                            shown("data/empty") + "\n   -> length: 0 -> checksum: " + kEmpty +
                            "\n");
}

TEST_F(Sha256Test, ListLinesHoldTheLengthAndSixtyFourHexDigits) {
  writeFile("data/A/x.bin", "abc");
  writeFile("data/b.txt", "");
  EXPECT_EQ(storedList({"data", sw("checksum"), "sha256"}, "sha.lst"),
            std::string("0*A||\r\n0*A\\x.bin|3|") + kAbc + "\r\n0*b.txt|0|" + kEmpty + "\r\n");
}

TEST_F(Sha256Test, ValuesEqualThoseOfSha256sum) {
  // Around the padding boundaries, across the 64-byte block, and beyond the reads of 1 MiB and
  // 4 MiB the program makes; many files in one folder so that the workers digest some of them.
  const std::size_t sizes[] = {
      0, 1, 55, 56, 63, 64, 65, 119, 120, 4096, (1u << 20) + 3, (4u << 20) + 1, (6u << 20) + 77};
  std::string expected;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02zu.bin", i);
    writeFile(std::string("files/") + name, randomBytes(sizes[i], static_cast<unsigned>(i)));
  }
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02zu.bin", i);
    expected += std::string("0*") + name + "|" + std::to_string(sizes[i]) + "|" +
                sha256sum(std::string("files/") + name) + "\r\n";
  }
  EXPECT_EQ(storedList({"files", sw("checksum"), "sha256"}, "sha.lst"), expected);
}

TEST_F(Sha256Test, ComparisonReportsAModifiedFile) {
  writeFile("t/a", "one");
  writeFile("t/s/b", std::string(100000, 'b'));
  writeFile("t/s/c", "three");
  storedList({"t", sw("checksum"), "sha256"}, "old.lst");

  const RunResult unchanged = run({"t", sw("checksum"), "sha256", sw("compare"), shown("old.lst")});
  EXPECT_EQ(unchanged.exitCode, 0);
  EXPECT_EQ(unchanged.out, "");

  // Same length, one byte different in the middle: only the checksum tells it.
  std::string changed(100000, 'b');
  changed[50000] = 'B';
  writeFile("t/s/b", changed);
  const RunResult result = run({"t", sw("checksum"), "sha256", sw("compare"), shown("old.lst"),
                                sw("store"), shown("new.lst")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "[*] " + shown("t/s/b") + "\n");
  EXPECT_NE(fromUtf16le(readFile("new.lst")).find("0*s\\b|100000|" + sha256sum("t/s/b") + "\r\n"),
            std::string::npos);

  // A list of another checksum type is refused, naming both types.
  storedList({"t"}, "md5.lst");
  const RunResult other = run({"t", sw("checksum"), "sha256", sw("compare"), shown("md5.lst")});
  EXPECT_EQ(other.exitCode, 255);
  EXPECT_EQ(other.out,
            "the checksum list was stored with another checksum type\n   in the list: 'md5'\n"
            "   in this run: 'sha256'\n");
}

TEST_F(Sha256Test, OnlyTheExactNameSelectsIt) {
  makeFolder("d");
  for (const char* name : {"SHA256", "sha-256", "sha", "sha2561"}) {
    const RunResult result = run({"d", sw("checksum"), name});
    EXPECT_EQ(result.exitCode, 255) << name;
    EXPECT_EQ(result.out, "only 'crc', 'md5', 'sha256', 'date' or 'none' can be used as checksum\n")
        << name;
  }
}

}  // namespace
}  // namespace e2e
