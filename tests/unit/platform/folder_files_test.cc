// Files opened by their name in a folder kept open are the files, and the errors, that an
// open by the whole path gives; a folder under a new number is opened afresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/file.h"

namespace Tallyroot {
namespace {

namespace fs = std::filesystem;

class FolderFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    static std::mt19937 names{std::random_device{}()};
    root_ = fs::path(testing::TempDir()) / ("tallyroot_folder_files_" + std::to_string(names()));
    fs::create_directories(root_ / "a" / "sub");
    write("a/one", "first");
    write("a/two", "second");
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The full path of `relative` (a folder, a separator, a name) and where its name starts.
  std::u16string full(const std::string& relative, std::size_t& nameStart) const {
    const std::u16string path = (root_ / relative).u16string();
    nameStart = path.size() - fs::path(relative).filename().u16string().size();
    return path;
  }
  static std::string contents(platform::File& file) {
    char buffer[64];
    std::uint32_t got = 0;
    platform::ErrorCode error = 0;
    if (!file.read(buffer, sizeof buffer, got, error)) return "(read failed)";
    return std::string(buffer, got);
  }

  fs::path root_;
};

TEST_F(FolderFilesTest, OpensWhatTheWholePathOpens) {
  platform::FolderFiles folderFiles;
  // In turn, through one opener: the folder stays open from one name to the next.
  const struct {
    const char* relative;
    std::uint64_t key;
  } cases[] = {
      {"a/one", 1}, {"a/two", 1}, {"a/missing", 1}, {"a/sub", 1}, {"gone/file", 2}, {"a/one", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    std::size_t nameStart = 0;
    const std::u16string path = full(c.relative, nameStart);
    platform::ErrorCode byNameError = 0;
    platform::File byName = folderFiles.open(path, nameStart, c.key, byNameError);
    platform::ErrorCode wholeError = 0;
    platform::File whole =
        platform::File::openForReading(path, platform::Sharing::kReadShared, wholeError);
    ASSERT_EQ(byName.isOpen(), whole.isOpen());
    if (whole.isOpen()) {
      EXPECT_EQ(contents(byName), contents(whole));
    } else {
      EXPECT_EQ(byNameError, wholeError);
    }
  }
}

TEST_F(FolderFilesTest, AFolderUnderANewNumberIsTheFolderThere) {
  platform::FolderFiles folderFiles;
  std::size_t nameStart = 0;
  const std::u16string path = full("a/one", nameStart);
  platform::ErrorCode error = 0;
  platform::File first = folderFiles.open(path, nameStart, 1, error);
  ASSERT_TRUE(first.isOpen());
  EXPECT_EQ(contents(first), "first");
  // The folder is replaced by another under the same path.
  fs::rename(root_ / "a", root_ / "old");
  fs::create_directories(root_ / "a");
  write("a/one", "replaced");
  platform::File again = folderFiles.open(path, nameStart, 2, error);
  ASSERT_TRUE(again.isOpen());
  EXPECT_EQ(contents(again), "replaced");
}

TEST_F(FolderFilesTest, ReadsAtAPlace) {
  std::size_t nameStart = 0;
  platform::ErrorCode error = 0;
  platform::File file = platform::File::openForReading(full("a/two", nameStart),
                                                       platform::Sharing::kReadShared, error);
  ASSERT_TRUE(file.isOpen());
  const struct {
    std::uint64_t offset;
    std::uint32_t size;
    std::string expected;
  } cases[] = {{2, 3, "con"}, {0, 64, "second"}, {5, 64, "d"}, {6, 64, ""}, {1000, 64, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    char buffer[64];
    std::uint32_t got = 99;
    ASSERT_TRUE(file.readAt(buffer, c.size, c.offset, got, error)) << error;
    EXPECT_EQ(std::string(buffer, got), c.expected);
  }
}

}  // namespace
}  // namespace Tallyroot
