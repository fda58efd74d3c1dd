// Writing a whole block through a write(2)-like call that takes it in pieces, is interrupted,
// fails, or takes nothing at all.
#include "platform/posix/write_all.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace Tallyroot::platform {
namespace {

// One scripted answer of the write call: bytes taken, or -1 with an errno.
struct Answer {
  ssize_t result;
  int error = 0;
};

struct ScriptedWrite {
  std::vector<Answer> answers;
  std::string written;
  std::size_t calls = 0;

  ssize_t operator()(const char* data, std::size_t size) {
    // Past the script every call fails, so that a loop that never ends shows as a failure.
    const Answer answer = calls < answers.size() ? answers[calls] : Answer{-1, EIO};
    ++calls;
    if (answer.result < 0) {
      errno = answer.error;
      return -1;
    }
    const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(answer.result), size);
    written.append(data, taken);
    return static_cast<ssize_t>(taken);
  }
};

TEST(WriteAll, EveryByteIsWrittenOrTheFailureIsReported) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    bool succeeds;
    ErrorCode error;
    std::string written;
    std::size_t calls;
  };
  const std::string block = "0123456789";
  const Case cases[] = {
      {"at once", {{10}}, true, kErrorSuccess, block, 1},
      {"in pieces", {{3}, {4}, {3}}, true, kErrorSuccess, block, 3},
      {"interrupted", {{4}, {-1, EINTR}, {6}}, true, kErrorSuccess, block, 3},
      {"full disk", {{4}, {-1, ENOSPC}}, false, kErrorDiskFull, "0123", 2},
      {"takes nothing", {{5}, {0}}, false, kErrorWriteFault, "01234", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWrite write;
    write.answers = c.answers;
    ErrorCode error = kErrorSuccess;
    EXPECT_EQ(writeAll(write, block.data(), block.size(), error), c.succeeds);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(write.written, c.written);
    EXPECT_EQ(write.calls, c.calls);
  }
}

}  // namespace
}  // namespace Tallyroot::platform
