// Paths longer than PATH_MAX reached piece by piece: the same answers as a path the system
// takes in one call, for open, statx and unlink, absolute and relative.
#include "platform/posix/long_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace Tallyroot::platform {
namespace {

class LongPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "tallyroot-long-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // 40 levels of 120-byte names: about 4,840 bytes below the root.
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const std::string name(120, 'd');
    for (int level = 0; level < 40; ++level) {
      ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
      const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(fd);
      ASSERT_GE(next, 0);
      fd = next;
      relative_ += (level == 0 ? "" : "/") + name;
    }
    ::close(fd);
  }
  void TearDown() override {
    if (!root_.empty()) std::system(("rm -rf '" + root_ + "'").c_str());
  }

  std::string root_;
  std::string relative_;  // the deepest folder, relative to root_
};

TEST_F(LongPathTest, CreateExamineOpenAndRemoveBeyondPathMax) {
  const std::string folder = root_ + "/" + relative_;
  ASSERT_GE(folder.size(), std::size_t{PATH_MAX});
  const std::string file = folder + "/file";

  const int created = openLongPath(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(created, 0) << errno;
  ASSERT_EQ(::write(created, "abcd", 4), 4);
  ::close(created);
  EXPECT_EQ(openLongPath(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644), -1);
  EXPECT_EQ(errno, EEXIST);

  struct statx info;
  ASSERT_EQ(statxLongPath(file, AT_STATX_SYNC_AS_STAT, STATX_SIZE, &info), 0) << errno;
  EXPECT_EQ(info.stx_size, 4u);
  // A folder with its trailing separator, as the directory search names it.
  const int listed = openLongPath(folder + "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(listed, 0) << errno;
  if (listed >= 0) ::close(listed);

  // The same from the current folder, with a relative path.
  char before[PATH_MAX];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  const int relative = openLongPath(relative_ + "/file", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(relative, 0) << errno;
  if (relative >= 0) ::close(relative);
  ASSERT_EQ(::chdir(before), 0);

  EXPECT_EQ(unlinkLongPath(file), 0) << errno;
  EXPECT_EQ(statxLongPath(file, AT_STATX_SYNC_AS_STAT, STATX_SIZE, &info), -1);
  EXPECT_EQ(errno, ENOENT);
  // A folder missing half-way is reported as the system reports it.
  EXPECT_EQ(openLongPath(root_ + "/missing/" + relative_ + "/file", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace Tallyroot::platform
