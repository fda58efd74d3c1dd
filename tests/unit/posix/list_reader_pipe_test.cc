// A compare list given as a pipe (for instance `-compare <(zcat list.gz)`): reads then return
// whatever the writer has produced so far, in pieces of any size, odd byte counts included.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "actions/list_reader.h"
#include "platform/file.h"
#include "support/readable_text.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

using testing_support::ascii;

TEST(ListReaderPipe, ReassemblesLinesDeliveredInOddPieces) {
  std::vector<std::u16string> lines;
  std::u16string text;
  for (int k = 0; k < 60; ++k) {
    std::u16string line = ascii(std::to_string(k / 20)) + u"*dir\\\u00e9l\u00e9ment" +
                          ascii(padded(k)) + u"|" + ascii(std::to_string(k * 37)) + u"\r\n";
    lines.push_back(line);
    text += line;
  }
  const std::string bytes = utf16Bytes(text);

  const std::string path =
      testing::TempDir() + "tallyroot_pipe_" + std::to_string(std::random_device{}()) + ".fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  struct Remover {
    const std::string& path;
    ~Remover() { std::remove(path.c_str()); }
  } remover{path};
  platform::ErrorCode error = 0;
  platform::File file =
      platform::File::openForReading(ascii(path), platform::Sharing::kExclusive, error);
  ASSERT_TRUE(file.isOpen()) << error;
  const int writer = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);

  // Pieces of 1, 2, 3, ... 7 bytes with a pause after each, so that most reads see one piece.
  std::thread feeder([&] {
    std::size_t done = 0;
    for (std::size_t piece = 1; done < bytes.size(); piece = piece % 7 + 1) {
      const std::size_t size = std::min(piece, bytes.size() - done);
      if (::write(writer, bytes.data() + done, size) != static_cast<ssize_t>(size)) break;
      done += size;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(writer);
  });
  // The feeder finishes on its own (the whole list fits into the pipe), also when the reader
  // stops early; it is joined however the test ends.
  struct Joiner {
    std::thread& thread;
    ~Joiner() { thread.join(); }
  } joiner{feeder};

  ListReader reader(&file);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(reader.look(), ListReader::Status::kLine) << "line " << k;
    EXPECT_EQ(reader.line(), lines[k]) << "line " << k;
    EXPECT_EQ(reader.pathIndex(), k / 20) << "line " << k;
    reader.consume();
  }
  EXPECT_EQ(reader.look(), ListReader::Status::kEnd);
}

}  // namespace
}  // namespace Tallyroot
