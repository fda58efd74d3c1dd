// End-to-end test support: a temporary folder to build trees in, and runs of the real
// program on them with standard output captured. The same tests drive the native program
// and, under Wine, the Windows program (TALLYROOT_E2E_WINE=1 and TALLYROOT_E2E_PROGRAM
// naming Tallyroot.exe); paths, switches and output encoding are translated here.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output, normalised to UTF-8 with LF line ends
  std::string raw;  // standard output as the program wrote it
};

struct RunOptions {
  std::string workingDirectory;          // the sandbox when empty
  std::string stdoutFile;                // redirect to this file instead of a pipe
  std::string stderrFile;                // standard error to this file instead of nowhere
  std::vector<std::string> environment;  // extra NAME=value entries
  long long fileSizeLimit = 0;           // bytes a file may grow to (a full disk); 0: no limit
  bool nativeProgram = false;            // run the native program even when the target is Windows
  std::string windowsProgram;            // under Wine: run this one (e.g. cmd) instead
};

bool targetIsWindows();

class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The sandbox path of `relative` on this machine.
  std::string hostPath(const std::string& relative = "") const;
  // The same path as the program under test names it (a Z:\ path under Wine).
  std::string shown(const std::string& relative = "") const;
  // A relative path argument with the target's separators.
  static std::string native(std::string relative);
  // A switch in the target's syntax: "-name" natively, "/name" for Windows.
  static std::string sw(const std::string& name);

  void makeFolder(const std::string& relative) const;
  void writeFile(const std::string& relative, const std::string& bytes) const;
  std::string readFile(const std::string& relative) const;
  bool exists(const std::string& relative) const;

  RunResult run(const std::vector<std::string>& arguments, const RunOptions& options = {}) const;

  // "\n" or "\r\n": what a line end looks like in the target's redirected output.
  static std::string nl();

  std::string root_;
};

// What a shell command writes to its standard output.
std::string commandOutput(const std::string& command);

// A list line's bytes: UTF-8 text to UTF-16 little-endian.
std::string utf16le(const std::string& utf8);
std::string fromUtf16le(const std::string& bytes);
// Appends the code point `c` to `out` in UTF-8 (a surrogate's value, too, as three bytes).
void appendUtf8(std::string& out, char32_t c);

}  // namespace e2e
