// Files digested ahead of the walk by workers must give exactly what a run that reads every
// file itself gives: the same output bytes, the same lists, the same exit code, for every
// action and checksum type, with unreadable files and with walks that stop early.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checksum/file_digest.h"
#include "driver/run_driver.h"
#include "platform/posix/name_encoding.h"

namespace Tallyroot {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
  int exitCode;
  std::string out;
  std::string list;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "exit " << outcome.exitCode << ", output:\n"
      << outcome.out << "list of " << outcome.list.size() << " bytes";
}

class ParallelDigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tallyroot-parallel-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Many small files in several folders, some empty, some larger than a worker's buffer.
    std::string content;
    for (int folder = 0; folder < 6; ++folder) {
      for (int file = 0; file < 40; ++file) {
        content.assign(static_cast<std::size_t>((folder * 977 + file * 131) % 9000),
                       static_cast<char>('a' + file % 26));
        // std::string("f") +, not "f" +: GCC 12 reports a -Wrestrict false positive for a
        // literal + temporary string when optimising.
        writeAll(root_ / "tree" / (std::string("f") + std::to_string(folder)) /
                     (std::string("s") + std::to_string(file % 3)) /
                     (std::string("file") + std::to_string(file)),
                 content);
      }
    }
    writeAll(root_ / "tree" / "big-exact", std::string(1 << 20, 'x'));
    writeAll(root_ / "tree" / "big-odd", std::string((4 << 20) + 1, 'y'));
    fs::create_directories(root_ / "tree" / "empty-folder");
    writeAll(root_ / "tree" / "zero", "");
  }
  void TearDown() override {
    setDigestWorkerCountForTesting(-1);
    fs::remove_all(root_);
  }

  // Runs the program in this process with standard output sent to a file.
  Outcome runWith(int workers, std::vector<std::string> arguments) {
    setDigestWorkerCountForTesting(workers);
    const fs::path out = root_ / ("out-" + std::to_string(workers));
    // LIST names a new list beside the tree, INLIST one inside the walked tree.
    fs::path listPath = root_ / ("list-" + std::to_string(workers));
    for (std::string& argument : arguments) {
      if (argument == "INLIST") {
        listPath = root_ / "tree" / "f0" / "s0" / "aaa-list";
        argument = listPath.string();
      } else if (argument == "LIST") {
        argument = listPath.string();
      }
    }
    fs::remove(listPath);
    std::vector<std::u16string> wide;
    for (const std::string& argument : arguments) wide.push_back(platform::decodePath(argument));
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    const int code = runDriver(wide);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return {code, readAll(out), fs::exists(listPath) ? readAll(listPath) : std::string()};
  }

  void expectSameForEveryWorkerCount(const std::vector<std::string>& arguments) {
    const Outcome alone = runWith(0, arguments);
    for (int workers : {1, 2, 3}) {
      SCOPED_TRACE("workers: " + std::to_string(workers));
      EXPECT_EQ(runWith(workers, arguments), alone);
    }
  }

  std::string path(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

TEST_F(ParallelDigestTest, EveryActionAndTypeMatchesTheOneThreadRun) {
  const std::string tree = path("tree");
  const std::string crcList = path("stored-crc"), md5List = path("stored-md5");
  setDigestWorkerCountForTesting(0);
  ASSERT_EQ(runWith(0, {tree, "-checksum", "crc", "-store", "LIST"}).exitCode, 0);
  fs::copy_file(root_ / "list-0", crcList);
  ASSERT_EQ(runWith(0, {tree, "-store", "LIST"}).exitCode, 0);
  fs::copy_file(root_ / "list-0", md5List);
  // Change the tree so that the comparisons have something to report.
  writeAll(root_ / "tree" / "f1" / "s0" / "file0", "changed");
  fs::remove(root_ / "tree" / "f2" / "s1" / "file1");
  writeAll(root_ / "tree" / "f3" / "new-file", "new");
  // And among the files of folders listed ahead of the walk, where the workers read ahead
  // only the files the stored list holds: new files first and last in their folders, a
  // whole folder gone, a file of another length, one of the same length changed.
  writeAll(root_ / "tree" / "f4" / "s0" / "aaa-new", std::string(5000, 'n'));
  writeAll(root_ / "tree" / "f4" / "s2" / "zzz-new", "new");
  fs::remove_all(root_ / "tree" / "f5" / "s1");
  writeAll(root_ / "tree" / "f5" / "s2" / "file2", "other length");
  writeAll(root_ / "tree" / "f5" / "s0" / "file3",
           std::string(static_cast<std::size_t>((5 * 977 + 3 * 131) % 9000), 'Q'));

  for (const char* type : {"crc", "md5"}) {
    SCOPED_TRACE(type);
    const std::string stored = std::string(type) == "crc" ? crcList : md5List;
    expectSameForEveryWorkerCount({tree, "-checksum", type});
    expectSameForEveryWorkerCount({tree, "-checksum", type, "-store", "LIST"});
    expectSameForEveryWorkerCount({tree, "-checksum", type, "-compare", stored});
    expectSameForEveryWorkerCount({tree, "-checksum", type, "-compare", stored, "-store", "LIST"});
  }
}

TEST_F(ParallelDigestTest, UnreadableFilesWithAndWithoutIgnoreError) {
  // A FIFO has nothing to read and is never opened; a file whose listed length is not what
  // reading gives (a kernel file that lists as empty) fails its length check.
  ASSERT_EQ(::mkfifo(path("tree/f2/s1/pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/proc/self/status", path("tree/f4/s0/changes-size").c_str()), 0);
  const std::string tree = path("tree");
  expectSameForEveryWorkerCount({tree, "-system", "-i"});
  expectSameForEveryWorkerCount({tree, "-system"});
  expectSameForEveryWorkerCount({tree, "-checksum", "crc", "-store", "LIST", "-i"});
  expectSameForEveryWorkerCount({tree, "-checksum", "crc", "-store", "LIST"});
  const Outcome stopped = runWith(2, {tree, "-checksum", "crc", "-store", "LIST"});
  EXPECT_EQ(stopped.exitCode, -1);
  EXPECT_NE(stopped.out.find("[e] "), std::string::npos);
}

TEST_F(ParallelDigestTest, SmallFilesHashedSideBySideMatchTheOneThreadRun) {
  // One folder of many small files of assorted lengths, the class 56 modulo 64 among them
  // (no end marker), with larger files that stay on the one-message path and files that fail
  // between them, so that batches mix lengths, skip files and hold failures.
  const fs::path many = root_ / "tree" / "many";
  std::string content;
  for (int file = 0; file < 160; ++file) {
    const std::size_t length = file % 4 == 0 ? 56 + 64 * static_cast<std::size_t>(file % 37)
                                             : static_cast<std::size_t>(file * 53 % 1500);
    content.resize(length);
    for (std::size_t i = 0; i < length; ++i) content[i] = static_cast<char>((i * 7 + file) % 251);
    char name[16];
    std::snprintf(name, sizeof name, "m%03d", file);
    writeAll(many / name, content);
  }
  writeAll(many / "m050-large", std::string(300 * 1024, 'L'));
  writeAll(many / "m120-large", std::string((2 << 20) + 56, 'M'));
  ASSERT_EQ(::mkfifo((many / "m030-pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((many / "m090-pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/proc/self/status", (many / "m070-changes-size").c_str()), 0);
  const std::string tree = path("tree");
  ASSERT_EQ(runWith(0, {tree, "-store", "LIST", "-system", "-i"}).exitCode, 0);
  fs::copy_file(root_ / "list-0", root_ / "stored");
  writeAll(many / "m010", "changed");
  writeAll(many / "m011-new", std::string(120, 'n'));
  fs::remove(many / "m012");

  expectSameForEveryWorkerCount({tree, "-system", "-i"});
  expectSameForEveryWorkerCount({tree, "-system"});
  expectSameForEveryWorkerCount({tree, "-store", "LIST", "-system", "-i"});
  expectSameForEveryWorkerCount({tree, "-compare", path("stored"), "-system", "-i"});
  expectSameForEveryWorkerCount({tree, "-compare", path("stored"), "-store", "LIST", "-system"});
}

TEST_F(ParallelDigestTest, LargeFilesInFoldersOfTheirOwnAmongFoldersOfSmallOnes) {
  // The files of folders listed ahead are read before the walk gets there. What the walk
  // reports must still be what it reads itself, with hidden files, excludes and links, which
  // the listing ahead has to filter as the walk's own listing does.
  const fs::path shaped = root_ / "tree" / "shaped";
  std::string content;
  for (int folder = 0; folder < 12; ++folder) {
    const fs::path dir = shaped / (std::string("g") + std::to_string(10 + folder));
    if (folder % 3 == 0) {
      writeAll(dir / "large",
               std::string((3 << 20) + folder * 4099, static_cast<char>('A' + folder)));
    } else {
      for (int file = 0; file < 15 * folder; ++file) {
        content.assign(static_cast<std::size_t>(file * 37 % 700),
                       static_cast<char>('a' + file % 26));
        writeAll(dir / (std::string("s") + std::to_string(file)), content);
      }
    }
    writeAll(dir / ".hidden", std::string(100 + folder, 'h'));
    writeAll(dir / "skip.tmp", std::string(200 + folder, 't'));
  }
  ASSERT_EQ(::symlink("g11", (shaped / "g11-link").c_str()), 0);
  ASSERT_EQ(::mkfifo((shaped / "g14" / "pipe.tmp").c_str(), 0644), 0);
  const std::string tree = path("tree");
  expectSameForEveryWorkerCount({tree, "-store", "LIST", "-exclude", "*.tmp"});
  expectSameForEveryWorkerCount({tree, "-hidden", "-exclude", "**/*.tmp", "-store", "LIST"});
  expectSameForEveryWorkerCount(
      {tree, "-checksum", "crc", "-exclude", "shaped/g13/", "-hidden", "-exclude", "**/pipe.tmp"});
  expectSameForEveryWorkerCount({tree, "-nofollow", "-system", "-i", "-store", "LIST"});
}

TEST_F(ParallelDigestTest, WalkThatStopsEarlyReportsNothingComputedAhead) {
  // The list being written lies early in the walk; everything after it was likely computed
  // ahead and must not show.
  const std::string tree = path("tree");
  expectSameForEveryWorkerCount({tree, "-store", "INLIST"});
  expectSameForEveryWorkerCount({tree, "-checksum", "crc", "-store", "INLIST"});
}

}  // namespace
}  // namespace Tallyroot
