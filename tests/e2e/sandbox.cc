/*
 * Implements the sandbox fixture and its helpers. SetUp makes a fresh temporary folder for each
 * test, and TearDown restores owner permissions before removing it. run builds the command line
 * (Wine or a runner script in front of the Windows program), forks, and gives the child its
 * streams, working folder, file-size limit and environment. It then collects standard output from
 * a pipe or a file. Output of the Windows program is turned from CP1252 into UTF-8 with CR LF
 * folded to LF, while raw keeps the bytes; the UTF-8 and UTF-16LE converters translate list and
 * output text.
 */
#include "sandbox.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The environment variable wins, so the same tests can drive another build such as the Windows
// program; otherwise the compiled-in path is used.
std::string programPath() {
  if (const char* program = std::getenv("TALLYROOT_E2E_PROGRAM")) return program;
  return TALLYROOT_PROGRAM;
}

// CP1252 to UTF-8, for what the Windows program writes to a redirected file.
std::string cp1252ToUtf8(const std::string& bytes) {
  static const char16_t kHigh[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::string out;
  for (unsigned char c : bytes) {
    char32_t u = c;
    // Only bytes 0x80 to 0x9F go through the table, indexed from 0; every other byte becomes the
    // code point of the same value.
    if (c >= 0x80 && c < 0xA0) u = kHigh[c - 0x80];
    appendUtf8(out, u);
  }
  return out;
}

std::string normalise(const std::string& raw) {
  // Native output is already UTF-8 with LF ends and comes back unchanged.
  if (!targetIsWindows()) return raw;
  std::string text = cp1252ToUtf8(raw);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only when an LF follows, so "a\r\nb\r" becomes "a\nb\r".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

// Only the exact value "1" selects the Windows target; unset or any other value means native.
bool targetIsWindows() {
  const char* wine = std::getenv("TALLYROOT_E2E_WINE");
  return wine != nullptr && std::string(wine) == "1";
}

void Sandbox::SetUp() {
  // mkdtemp writes the created folder's name over the trailing XXXXXX in this string's own buffer.
  std::string pattern = (fs::temp_directory_path() / "tallyroot-e2e-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
}

void Sandbox::TearDown() {
  // An empty root_ means SetUp failed before any folder existed, so there is nothing to remove.
  if (root_.empty()) return;
  // Folders a test made unreadable must be readable again to be removed.
  std::error_code error;
  // The error_code overloads and skip_permission_denied keep the walk from throwing; whatever it
  // cannot enter is left to the chmod -R below.
  for (auto it = fs::recursive_directory_iterator(
           root_, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Links are skipped, so permissions change only on folders in the sandbox and not on what a
    // link points to.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  ::chmod(root_.c_str(), 0700);
  // Errors of chmod are discarded; only the exit status of the whole command decides the failure.
  std::string command = "chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "could not remove " << root_;
  }
}

std::string Sandbox::hostPath(const std::string& relative) const {
  // An empty relative path gives the root itself, without a trailing slash.
  return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string Sandbox::shown(const std::string& relative) const {
  std::string path = hostPath(relative);
  if (!targetIsWindows()) return path;
  std::string windows = "Z:";
  // For example /tmp/x/t/a.txt is shown as Z:\tmp\x\t\a.txt.
  for (char c : path) windows += (c == '/') ? '\\' : c;
  return windows;
}

std::string Sandbox::native(std::string relative) {
  if (targetIsWindows()) std::replace(relative.begin(), relative.end(), '/', '\\');
  return relative;
}

std::string Sandbox::sw(const std::string& name) {
  return (targetIsWindows() ? "/" : "-") + name;
}

std::string Sandbox::nl() {
  return "\n";
}

void Sandbox::makeFolder(const std::string& relative) const {
  fs::create_directories(hostPath(relative));
}

void Sandbox::writeFile(const std::string& relative, const std::string& bytes) const {
  const fs::path path = hostPath(relative);
  // Parent folders are made first, so a nested path like p/sub/b.txt needs one call; trunc
  // replaces any earlier content.
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sandbox::readFile(const std::string& relative) const {
  std::ifstream file(hostPath(relative), std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened gives an empty string.
  content << file.rdbuf();
  return content.str();
}

bool Sandbox::exists(const std::string& relative) const {
  return fs::exists(hostPath(relative));
}

RunResult Sandbox::run(const std::vector<std::string>& arguments, const RunOptions& options) const {
  // nativeProgram overrides the Windows target: no Wine in front and no conversion of the output.
  const bool windows = targetIsWindows() && !options.nativeProgram;
  std::vector<std::string> argv;
  if (windows) {
    // The runner keeps Wine's server away from our pipe; plain wine when none is named.
    if (const char* runner = std::getenv("TALLYROOT_E2E_WINE_RUNNER")) {
      argv.push_back("/bin/sh");
      argv.push_back(runner);
    } else {
      argv.push_back("wine");
    }
  }
  if (options.nativeProgram) {
    argv.push_back(TALLYROOT_PROGRAM);
  } else {
    // windowsProgram applies only under Wine; when empty, the program path is used.
    argv.push_back(windows && !options.windowsProgram.empty() ? options.windowsProgram
                                                              : programPath());
  }
  argv.insert(argv.end(), arguments.begin(), arguments.end());

  int pipeFds[2];
  // Without a pipe the default RunResult comes back: exit code -1 and empty output.
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    // No controlling terminal: the program finds no console, as in a batch job.
    ::setsid();
    // Standard input reads /dev/null, so the program never waits for input.
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    if (!options.stdoutFile.empty()) {
      const int out = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
    } else {
      ::dup2(pipeFds[1], STDOUT_FILENO);
    }
    // Natively, standard error is discarded unless a file is named; under Wine it stays the test's
    // own.
    if (!options.stderrFile.empty()) {
      const int err = ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, STDERR_FILENO);
    } else if (!windows) {
      ::dup2(devNull, STDERR_FILENO);
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Relative arguments such as "t" or "t.lst" resolve against this folder, the sandbox root by
    // default.
    const std::string cwd = options.workingDirectory.empty() ? root_ : options.workingDirectory;
    // 127 is the child's exit code when the folder cannot be entered; _exit leaves the parent's
    // buffers and exit handlers untouched in the child.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    if (options.fileSizeLimit > 0) {
      // Writes beyond the limit fail as on a full disk instead of killing the process.
      ::signal(SIGXFSZ, SIG_IGN);
      // The soft and the hard limit are both set, so the program cannot raise its own limit.
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const std::string& entry : options.environment) ::putenv(const_cast<char*>(entry.c_str()));
    execOrExit(argv);
  }
  // When standard output went to a file, raw is read from that file after the child has been
  // collected.
  RunResult result = collectChild(child, pipeFds);
  if (!options.stdoutFile.empty()) {
    std::ifstream file(options.stdoutFile, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    result.raw = content.str();
  }
  // Only runs of the Windows program get their output normalised; raw keeps the bytes either way.
  result.out = windows ? normalise(result.raw) : result.raw;
  return result;
}

std::string utf16le(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    std::size_t length;
    // The lead byte sets the length (below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // otherwise four) and its low bits start the code point.
    if (b < 0x80) {
      c = b, length = 1;
    } else if (b < 0xE0) {
      c = b & 0x1F, length = 2;
    } else if (b < 0xF0) {
      c = b & 0x0F, length = 3;
    } else {
      c = b & 0x07, length = 4;
    }
    // Each continuation byte adds its low 6 bits: D0 90 gives (0x10 << 6) | 0x10 = 0x410.
    for (std::size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    auto put = [&](char16_t unit) {
      // Low byte first, as little-endian requires.
      out += static_cast<char>(unit & 0xFF);
      out += static_cast<char>(unit >> 8);
    };
    // From 0x10000 on, a surrogate pair: 0x10437 - 0x10000 = 0x437 gives 0xD800 + 1 = 0xD801 and
    // 0xDC00 + 0x37 = 0xDC37.
    if (c >= 0x10000) {
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string fromUtf16le(const std::string& bytes) {
  std::string out;
  // Two bytes per unit, low byte first; a trailing odd byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c =
        static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    // A high surrogate with two more bytes after it is joined with them: D801 DC37 gives 0x10000 +
    // (1 << 10) + 0x37 = 0x10437.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                           (static_cast<unsigned char>(bytes[i + 3]) << 8);
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string commandOutput(const std::string& command) {
  std::string out;
  // popen runs the command through the shell, so the caller quotes paths; a command that cannot
  // start gives an empty string.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  // One to four bytes by range, with bounds 0x80, 0x800 and 0x10000; for example 0x410 becomes D0
  // 90.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The four-byte form: 0x10437 becomes F0 90 90 B7.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace e2e
