// The look ahead into a stored list where reads do not simply fill the window: a list that
// comes through a pipe in pieces of any size, and a read that fails while looking ahead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "actions/list_reader.h"
#include "platform/error_codes.h"
#include "platform/file.h"
#include "support/keys_ahead_text.h"
#include "support/readable_text.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

using testing_support::ascii;

std::string tempPath(const char* what) {
  static std::mt19937 names{std::random_device{}()};
  return testing::TempDir() + "tallyroot_" + what + "_" + std::to_string(names()) + ".txt";
}

struct Remover {
  std::string path;
  ~Remover() { std::remove(path.c_str()); }
};

platform::File openList(const std::string& path) {
  platform::ErrorCode error = 0;
  platform::File file =
      platform::File::openForReading(ascii(path), platform::Sharing::kExclusive, error);
  EXPECT_TRUE(file.isOpen()) << path << " " << error;
  return file;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lines of random lengths, some nearly of the longest, several windows in all.
std::u16string manyLines(std::size_t count) {
  std::mt19937 random(11);
  std::u16string text;
  for (std::size_t k = 0; k < count; ++k) {
    text += ascii(std::to_string(k / 500)) + u"*dir\\f" + ascii(padded(k));
    text += std::u16string(random() % 80, u'x');
    if (k % 700 == 3) text += std::u16string(kMaxListLineUnits - 200, u'L');
    text += u"|" + ascii(std::to_string(k)) + u"\r\n";
  }
  return text;
}

TEST(ListReaderAheadPosix, ReachOverAPipeIsTheSameAsOverAFile) {
  // Reads of a pipe return whatever the writer has produced so far, odd byte counts
  // included; the keys ahead must not depend on that, or whether a name renamed in case
  // finds its exact counterpart would depend on timing.
  const std::u16string text = manyLines(6000);
  const std::string bytes = utf16Bytes(text);
  Remover fileRemover{tempPath("ahead_file")};
  writeFile(fileRemover.path, bytes);
  Remover pipeRemover{tempPath("ahead_pipe")};
  ASSERT_EQ(::mkfifo(pipeRemover.path.c_str(), 0600), 0);
  platform::File file = openList(fileRemover.path);
  platform::File pipe = openList(pipeRemover.path);
  const int writer = ::open(pipeRemover.path.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  std::thread feeder([&] {
    std::size_t done = 0;
    for (std::size_t piece = 1; done < bytes.size(); piece = piece % 7 + 1) {
      const std::size_t size = std::min(piece * 97, bytes.size() - done);
      if (::write(writer, bytes.data() + done, size) != static_cast<ssize_t>(size)) break;
      done += size;
      if (piece == 7) std::this_thread::yield();
    }
    ::close(writer);
  });
  // Joined however the test ends: what a reader that stopped early left in the pipe is
  // drained, so that the feeder neither blocks nor writes into a closed pipe.
  struct Joiner {
    std::thread& thread;
    platform::File& pipe;
    ~Joiner() {
      char sink[65536];
      std::uint32_t got = 0;
      platform::ErrorCode error = 0;
      while (pipe.read(sink, sizeof sink, got, error) && got > 0) {
      }
      thread.join();
    }
  } joiner{feeder, pipe};

  ListReader fromFile(&file);
  ListReader fromPipe(&pipe);
  std::size_t lines = 0;
  for (;; ++lines) {
    if (lines % 13 == 0) {
      ASSERT_EQ(keysAheadAsText(fromPipe), keysAheadAsText(fromFile)) << "line " << lines;
    }
    const ListReader::Status status = fromFile.look();
    ASSERT_EQ(fromPipe.look(), status) << "line " << lines;
    if (status != ListReader::Status::kLine) break;
    ASSERT_EQ(fromPipe.line(), fromFile.line()) << "line " << lines;
    if (lines % 11 == 0) {
      ASSERT_EQ(keysAheadAsText(fromPipe), keysAheadAsText(fromFile)) << "line " << lines;
    }
    fromFile.consume();
    fromPipe.consume();
  }
  EXPECT_EQ(lines, 6000u);
  EXPECT_EQ(fromFile.look(), ListReader::Status::kEnd);
}

// The descriptor through which `path` is open in this process.
int descriptorOf(const std::string& path) {
  const std::filesystem::path wanted = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == wanted) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

TEST(ListReaderAheadPosix, AReadThatFailsAheadFailsTheNextLookThatNeedsMore) {
  const std::u16string text = manyLines(3000);
  std::vector<std::u16string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find(u'\n', at) + 1;
    lines.emplace_back(text.substr(at, end - at));
    at = end;
  }
  Remover remover{tempPath("ahead_error")};
  writeFile(remover.path, utf16Bytes(text));
  platform::File file = openList(remover.path);
  const int listDescriptor = descriptorOf(remover.path);
  ASSERT_GE(listDescriptor, 0);

  ListReader reader(&file);
  // The first look fills the window; consume until the look ahead must read on.
  std::size_t consumed = 0;
  std::size_t left = ListReader::kWindowUnits;
  while (left >= ListReader::kAheadUnits) {
    ASSERT_EQ(reader.look(), ListReader::Status::kLine);
    left -= reader.line().size();
    reader.consume();
    ++consumed;
  }
  ASSERT_EQ(reader.look(), ListReader::Status::kLine);
  const std::u16string current(reader.line());
  // From here on, reading the list fails: its descriptor now stands for a folder.
  const int folder = ::open(testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::dup2(folder, listDescriptor), listDescriptor);
  ::close(folder);

  // The keys of the lines the window still holds, the current one first.
  const std::vector<std::u16string> ahead = keysAheadAsText(reader);
  ASSERT_FALSE(ahead.empty());
  EXPECT_EQ(ahead.front() + u"|", current.substr(0, ahead.front().size() + 1));
  const platform::ErrorCode readError = reader.error();
  EXPECT_NE(readError, platform::kErrorSuccess);
  EXPECT_NE(readError, platform::kErrorInvalidData);
  EXPECT_EQ(reader.line(), current);
  // The lines the window holds are read as ever; the look that needs more fails with the
  // read's error.
  std::size_t k = consumed;
  for (; k < lines.size(); ++k) {
    const ListReader::Status status = reader.look();
    if (status != ListReader::Status::kLine) {
      EXPECT_EQ(status, ListReader::Status::kInvalid);
      break;
    }
    ASSERT_EQ(reader.line(), lines[k]) << "line " << k;
    reader.consume();
  }
  EXPECT_GE(k, consumed + ahead.size());
  EXPECT_LT(k, lines.size());
  EXPECT_EQ(reader.error(), readError);
  EXPECT_EQ(reader.look(), ListReader::Status::kInvalid);
}

}  // namespace
}  // namespace Tallyroot
