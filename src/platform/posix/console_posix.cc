#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/posix/name_encoding.h"
#include "platform/progress_line.h"

namespace Tallyroot::platform {
namespace {

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return;  // console failures are not the run's concern
    }
    done += static_cast<std::size_t>(put);
  }
}

// The controlling terminal. The progress text is kept on one line: it is redrawn, cut to
// the terminal's width, whenever it grows, and cleared with carriage return and
// erase-to-end-of-line, so that it never wraps and never leaves a trace.
class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(int fd) : fd_(fd) {}
  ~TerminalConsole() override { ::close(fd_); }

  void markPosition() override { line_.clear(); }

  void write(std::u16string_view text) override {
    std::string bytes;
    while (!text.empty()) {
      const std::size_t newline = text.find(u'\n');
      line_.append(text.substr(0, newline));
      bytes += '\r';
      appendEncodedText(bytes, fitProgressLine(line_, width()), OutputTarget::kTerminal);
      bytes += "\x1b[K";
      if (newline == std::u16string_view::npos) break;
      bytes += '\n';
      line_.clear();
      text.remove_prefix(newline + 1);
    }
    writeAll(fd_, bytes);
  }

  void blankFromMark(std::uint32_t cells) override {
    if (cells == 0 || line_.empty()) return;
    writeAll(fd_, "\r\x1b[K");
    line_.clear();
  }

 private:
  std::size_t width() const {
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

  int fd_;
  std::u16string line_;
};

}  // namespace

std::unique_ptr<Console> openConsole() {
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::make_unique<SilentConsole>();
  return std::make_unique<TerminalConsole>(fd);
}

}  // namespace Tallyroot::platform
