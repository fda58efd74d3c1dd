// The POSIX listing's view of links: a link that can be followed is what it leads to; one that
// cannot (to nothing, to itself, behind a folder the user may not search) is an entry of its
// own, a system entry with nothing to read, and never fails the listing of its folder.
#include "platform/directory_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/posix/name_encoding.h"

namespace Tallyroot::platform {
namespace {

namespace fs = std::filesystem;

class DirectorySearchLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("tallyroot_links_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_ / "t" / "sub");
    std::ofstream(folder_ / "t" / "file") << "abc";
  }
  void TearDown() override {
    std::error_code error;
    fs::permissions(folder_ / "locked", fs::perms::owner_all, error);
    fs::remove_all(folder_);
  }

  // Every entry of `t` but "." and "..", by name.
  std::map<std::string, RecordHead> listed() {
    std::map<std::string, RecordHead> entries;
    DirectorySearch search;
    FoundEntry entry;
    ErrorCode result = search.first(decodePath((folder_ / "t").string() + "/"), entry);
    for (; result == kErrorSuccess; result = search.next(entry)) {
      const std::string name = encodePath({entry.name, entry.nameLength});
      if (name != "." && name != "..") entries[name] = entry.head;
    }
    EXPECT_EQ(result, kErrorNoMoreFiles);
    return entries;
  }

  fs::path folder_;
};

TEST_F(DirectorySearchLinksTest, LinksThatCannotBeFollowedAreSystemEntriesOfTheirOwn) {
  fs::create_symlink("file", folder_ / "t" / "to-file");
  fs::create_symlink("sub", folder_ / "t" / "to-folder");
  fs::create_symlink("nowhere", folder_ / "t" / "dangling");
  fs::create_symlink("self", folder_ / "t" / "self");
  fs::create_symlink("file/below", folder_ / "t" / "through-file");
  ASSERT_EQ(::mkfifo((folder_ / "t" / "pipe").c_str(), 0600), 0);
  // Behind a folder the user may not search (root may search any, so only for other users).
  const bool canLock = ::geteuid() != 0;
  if (canLock) {
    fs::create_directories(folder_ / "locked");
    std::ofstream(folder_ / "locked" / "secret") << "x";
    fs::create_symlink(folder_ / "locked" / "secret", folder_ / "t" / "behind-locked");
    fs::permissions(folder_ / "locked", fs::perms::none);
  }

  constexpr std::uint32_t kUnfollowable =
      kAttributeSystem | kAttributeDevice | kAttributeReparsePoint;
  struct Case {
    const char* name;
    std::uint32_t attributes;
    std::uint64_t size;
  };
  const std::string lockedTarget = (folder_ / "locked" / "secret").string();
  const Case cases[] = {
      {"file", kAttributeNormal, 3},
      {"sub", kAttributeDirectory, 0},
      {"to-file", kAttributeNormal | kAttributeReparsePoint, 3},
      {"to-folder", kAttributeDirectory | kAttributeReparsePoint, 0},
      // A link examined as itself has the length of its target text.
      {"dangling", kUnfollowable, 7},
      {"self", kUnfollowable, 4},
      {"through-file", kUnfollowable, 10},
      {"pipe", kAttributeSystem | kAttributeDevice, 0},
      {"behind-locked", kUnfollowable, lockedTarget.size()},
  };
  const std::map<std::string, RecordHead> entries = listed();
  EXPECT_EQ(entries.size(), std::size(cases) - (canLock ? 0 : 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = entries.find(c.name);
    if (found == entries.end()) {
      EXPECT_TRUE(!canLock && std::string(c.name) == "behind-locked");
      continue;
    }
    const RecordHead& head = found->second;
    EXPECT_EQ(head.dwFileAttributes, c.attributes);
    EXPECT_EQ(head.size(), c.size);
    EXPECT_EQ(head.hasNoContents(), (c.attributes & kAttributeDevice) != 0);
  }
}

// A link whose target even root may not examine: the links of a process the caller may not
// trace. Whether there is one depends on the machine; where there is, its listing holds.
TEST_F(DirectorySearchLinksTest, LinkThatEvenRootCannotExamineDoesNotFailTheListing) {
  struct stat info;
  if (::stat("/proc/1/cwd", &info) == 0 || errno != EACCES) {
    GTEST_SKIP() << "/proc/1/cwd can be examined here";
  }
  fs::create_symlink("/proc/1/cwd", folder_ / "t" / "init-cwd");
  const std::map<std::string, RecordHead> entries = listed();
  ASSERT_EQ(entries.count("init-cwd"), 1u);
  EXPECT_EQ(entries.at("init-cwd").dwFileAttributes,
            kAttributeSystem | kAttributeDevice | kAttributeReparsePoint);
}

}  // namespace
}  // namespace Tallyroot::platform
