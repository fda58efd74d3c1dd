#include "actions/list_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace Tallyroot {
namespace {

using Clock = ListWriter::Clock;

// A new list file in the test's temporary folder, removed at the end.
class NewListFile {
 public:
  NewListFile() {
    static std::mt19937 names{std::random_device{}()};
    path_ = testing::TempDir() + "tallyroot_new_list_" + std::to_string(names()) + ".txt";
    platform::ErrorCode error = 0;
    file_ = platform::File::createNew(std::u16string(path_.begin(), path_.end()), error);
    EXPECT_TRUE(file_.isOpen()) << "cannot create " << path_ << ": " << error;
  }
  ~NewListFile() {
    file_.close();
    std::remove(path_.c_str());
  }
  platform::File* file() { return &file_; }
  // The bytes on disk now.
  std::uintmax_t size() const { return std::filesystem::file_size(path_); }

 private:
  std::string path_;
  platform::File file_;
};

std::u16string line(std::size_t units) {
  std::u16string text(units - 2, u'x');
  return text + u"\r\n";
}

TEST(ListWriterTest, LinesAreHeldUntilAPieceIsFullTheIntervalPassesOrAFlush) {
  NewListFile list;
  // Lines taken at `start` come within the interval of the writer's last write whatever the
  // machine's speed: it counts from when it was made, or from its last write, both later.
  const Clock::time_point start = Clock::now();
  ListWriter writer(list.file());
  const std::u16string hundred = line(100);
  // Within the interval and under a piece: held.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.writeLine(hundred, start));
  EXPECT_EQ(list.size(), 0u);
  // The interval passed since the last write: everything held goes, with this line.
  ASSERT_TRUE(writer.writeLine(hundred, Clock::now() + ListWriter::kWriteInterval));
  EXPECT_EQ(list.size(), 4 * 200u);
  // A piece fills: written up to the last whole line that fits, never part of a line.
  const std::size_t perPiece = ListWriter::kPieceUnits / hundred.size();
  for (std::size_t i = 0; i <= perPiece; ++i) ASSERT_TRUE(writer.writeLine(hundred, start));
  EXPECT_EQ(list.size(), (4 + perPiece) * 200u);
  // A flush writes the rest; a second one has nothing to write.
  ASSERT_TRUE(writer.flush());
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(list.size(), (5 + perPiece) * 200u);
  // A line longer than a piece is written whole, after what was held.
  ASSERT_TRUE(writer.writeLine(hundred, start));
  ASSERT_TRUE(writer.writeLine(line(ListWriter::kPieceUnits + 10), start));
  EXPECT_EQ(list.size(), (6 + perPiece) * 200u + (ListWriter::kPieceUnits + 10) * 2);
}

TEST(ListWriterTest, FailedWriteIsKeptAndReported) {
  // A file open for reading only: every write to it fails.
  const std::string path = testing::TempDir() + "tallyroot_read_only_list.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "x";
  platform::ErrorCode error = 0;
  platform::File file = platform::File::openForReading(std::u16string(path.begin(), path.end()),
                                                       platform::Sharing::kExclusive, error);
  ASSERT_TRUE(file.isOpen());
  const Clock::time_point start = Clock::now();
  ListWriter writer(&file);
  EXPECT_TRUE(writer.writeLine(line(10), start));  // held, not written yet
  EXPECT_FALSE(writer.flush());
  EXPECT_NE(writer.error(), platform::kErrorSuccess);
  EXPECT_FALSE(writer.writeLine(line(10), Clock::now()));
  EXPECT_FALSE(writer.flush());
  file.close();
  std::remove(path.c_str());
}

}  // namespace
}  // namespace Tallyroot
