// The read-ahead hint on POSIX: it asks for the first bytes of a regular file whose pages are
// not in memory, and leaves alone everything else (cached files, empty files, folders, FIFOs,
// devices, missing paths) without ever blocking.
#include "platform/read_hint.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/posix/name_encoding.h"

namespace Tallyroot::platform {
namespace {

namespace fs = std::filesystem;

class ReadHintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("tallyroot_read_hint_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path makeFile(const std::string& name, std::size_t size) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << std::string(size, 'h');
    return path;
  }

  static std::u16string wide(const fs::path& path) { return decodePath(path.string()); }

  // Whether the first page of the file is in the page cache.
  static bool firstPageCached(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, page, PROT_READ, MAP_SHARED, fd, 0);
    unsigned char resident = 0;
    const bool cached = map != MAP_FAILED && ::mincore(map, page, &resident) == 0 && (resident & 1);
    if (map != MAP_FAILED) ::munmap(map, page);
    ::close(fd);
    return cached;
  }

  // Drops the file's pages from the page cache, as bench/evict_cache.py does.
  static void evict(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }

  fs::path folder_;
};

TEST_F(ReadHintTest, AsksForTheFirstBytesOfAnUncachedFile) {
  const fs::path file = makeFile("cold", 100000);
  evict(file);
  if (firstPageCached(file)) GTEST_SKIP() << "the file system here keeps every page in memory";

  EXPECT_TRUE(hintWillRead(wide(file), 100000));
  // The pages come in while nobody reads the file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!firstPageCached(file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(firstPageCached(file));
  // Now every hinted byte is in memory: nothing more to ask for.
  EXPECT_FALSE(hintWillRead(wide(file), 100000));
}

TEST_F(ReadHintTest, AsksForNothingWhenTheBytesAreCached) {
  const fs::path file = makeFile("warm", 5000);
  std::ifstream(file, std::ios::binary).ignore(10000);
  EXPECT_FALSE(hintWillRead(wide(file), 5000));
  // Told not to look, it hints them anyway.
  EXPECT_TRUE(hintWillRead(wide(file), 5000, false));
}

TEST_F(ReadHintTest, LeavesAloneWhatIsNoFileToReadWithoutBlocking) {
  const fs::path empty = makeFile("empty", 0);
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path evicted = makeFile("evicted", 5000);
  evict(evicted);
  struct Case {
    const char* name;
    fs::path path;
    std::uint64_t length;
  };
  const Case cases[] = {
      {"missing path", folder_ / "missing", 100},
      {"folder", folder_, 100},
      {"empty file", empty, 100},
      // Opened for reading, a FIFO without a writer would block.
      {"FIFO without a writer", fifo, 100},
      {"character device", "/dev/zero", 100},
      {"length 0 of an uncached file", evicted, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(hintWillRead(wide(c.path), c.length)) << c.name;
    EXPECT_FALSE(hintWillRead(wide(c.path), c.length, false)) << c.name << ", without looking";
  }
}

}  // namespace
}  // namespace Tallyroot::platform
