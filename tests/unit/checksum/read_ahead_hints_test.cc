// Which files get a read-ahead hint as the walk moves through a folder: every file within the
// distance while files come from the disk, one in kProbeEvery while they are in memory, and
// never a file the digest does not read ahead, an empty file or an entry that is no file.
#include "checksum/read_ahead_hints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/element_paths.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

using testing_support::Element;

// What the fake hint saw, and which files it reports as not in memory.
struct HintLog {
  std::vector<std::u16string> paths;
  std::vector<std::uint64_t> lengths;
  std::vector<std::u16string> asked;  // the hints that asked whether the file was in memory
  std::set<std::u16string> uncached;  // full paths
};
HintLog* hintLog = nullptr;

bool fakeHint(std::u16string_view path, std::uint64_t length, bool unlessCached) {
  hintLog->paths.emplace_back(path);
  hintLog->lengths.push_back(length);
  if (!unlessCached) return true;
  hintLog->asked.emplace_back(path);
  return hintLog->uncached.count(std::u16string(path)) != 0;
}

std::u16string fileName(std::size_t i) {
  const std::string name = "file" + std::to_string(i);
  return std::u16string(name.begin(), name.end());
}

// A folder of files named file0, file1, ... of `size` bytes, with its hint position.
struct Folder {
  Folder(std::u16string root, std::size_t count, std::uint64_t size = 100) : root(std::move(root)) {
    for (std::size_t i = 0; i < count; ++i)
      files.push_back(std::make_unique<Element>(fileName(i), size));
    skipped.resize(count);
  }
  std::u16string fullPath(std::size_t i) const {
    std::u16string path;
    formatFullPath(path, root, fileName(i));
    return path;
  }
  std::u16string root;
  std::vector<std::unique_ptr<Element>> files;
  std::vector<bool> skipped;  // files the digest does not read ahead
  std::size_t hinted = 0;
};

class ReadAheadHintsTest : public ::testing::Test {
 protected:
  void SetUp() override { hintLog = &log_; }
  void TearDown() override { hintLog = nullptr; }

  // The walk is about to take file `next` of the folder (0: it has just entered it).
  void walkAt(Folder& folder, std::size_t next) {
    hints_.hintAhead(folder.root, u"", next, folder.files.size(), folder.hinted,
                     [&folder](std::size_t i) -> const ElementRecord* {
                       return folder.skipped[i] ? nullptr : &folder.files[i]->record();
                     });
  }
  // The walk enters the folder and takes each of its files up to `end` in turn.
  void walkThrough(Folder& folder, std::size_t end) {
    walkAt(folder, 0);
    for (std::size_t i = 0; i < end; ++i) walkAt(folder, i + 1);
  }
  // Every file of the folder is found not in memory.
  void uncache(const Folder& folder) {
    for (std::size_t i = 0; i < folder.files.size(); ++i) log_.uncached.insert(folder.fullPath(i));
  }
  std::vector<std::u16string> pathsOf(const Folder& folder, std::vector<std::size_t> indexes) {
    std::vector<std::u16string> paths;
    for (std::size_t i : indexes) paths.push_back(folder.fullPath(i));
    return paths;
  }

  HintLog log_;
  ReadAheadHints hints_{fakeHint};
};

constexpr std::size_t kProbe = ReadAheadHints::kProbeEvery;
constexpr std::size_t kDistance = ReadAheadHints::kDistance;

TEST_F(ReadAheadHintsTest, CachedFilesAreProbedOnlyOnceInAWhile) {
  Folder folder(u"root", 3 * kProbe + 5);
  walkThrough(folder, folder.files.size());
  EXPECT_EQ(log_.paths, pathsOf(folder, {0, kProbe, 2 * kProbe, 3 * kProbe}));
}

TEST_F(ReadAheadHintsTest, AnUncachedFileStartsHintsForEveryFileWithinTheDistance) {
  Folder folder(u"root", 3 * kDistance);
  uncache(folder);
  walkAt(folder, 0);
  std::vector<std::size_t> expected;
  for (std::size_t i = 0; i < kDistance; ++i) expected.push_back(i);
  EXPECT_EQ(log_.paths, pathsOf(folder, expected));

  // Each file the walk takes moves the window on by one file, never further.
  for (std::size_t next = 1; next <= 10; ++next) {
    walkAt(folder, next);
    expected.push_back(next + kDistance - 1);
    ASSERT_EQ(log_.paths, pathsOf(folder, expected)) << "walk at file " << next;
  }
}

TEST_F(ReadAheadHintsTest, HintsAreSparseAgainAfterManyCachedFilesInARow) {
  Folder folder(u"root", 400);
  log_.uncached.insert(folder.fullPath(0));
  walkThrough(folder, folder.files.size());
  // Every file is hinted up to the last of kCachedToStop files asked in a row (one in
  // kCheckEvery) that were found in memory, then one in kProbeEvery counted from there; every
  // probe asks.
  const std::size_t last = ReadAheadHints::kCheckEvery * ReadAheadHints::kCachedToStop;
  std::vector<std::size_t> expected;
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i <= last; ++i) {
    expected.push_back(i);
    if (i % ReadAheadHints::kCheckEvery == 0) asked.push_back(i);
  }
  for (std::size_t i = last + kProbe; i < folder.files.size(); i += kProbe) {
    expected.push_back(i);
    asked.push_back(i);
  }
  EXPECT_EQ(log_.paths, pathsOf(folder, expected));
  EXPECT_EQ(log_.asked, pathsOf(folder, asked));
}

TEST_F(ReadAheadHintsTest, PassesOverFilesNotReadAheadEmptyFilesAndEntriesThatAreNoFiles) {
  Folder folder(u"root", 8);
  log_.uncached.insert(folder.fullPath(0));
  folder.skipped[2] = true;  // a comparison reads no new file
  folder.files[3] = std::make_unique<Element>(fileName(3), 0);
  folder.files[5] = std::make_unique<Element>(fileName(5), 100);
  const_cast<ElementRecord&>(folder.files[5]->record()).dwFileAttributes =
      platform::kAttributeSystem;
  walkThrough(folder, folder.files.size());
  EXPECT_EQ(log_.paths, pathsOf(folder, {0, 1, 4, 6, 7}));
}

TEST_F(ReadAheadHintsTest, GivesTheFullPathAndTheListedLength) {
  Folder folder(u"some/root", 1, 123456);
  walkAt(folder, 0);
  ASSERT_EQ(log_.paths.size(), 1u);
  EXPECT_EQ(log_.paths[0], folder.fullPath(0));
  EXPECT_EQ(log_.lengths[0], 123456u);
}

TEST_F(ReadAheadHintsTest, AFolderGoesOnFromWhereItsHintsStoppedAfterASubfolder) {
  Folder outer(u"outer", 3 * kDistance);
  Folder inner(u"outer/inner", 10);
  uncache(outer);
  uncache(inner);
  walkAt(outer, 0);
  walkAt(outer, 1);
  walkAt(inner, 0);
  for (std::size_t i = 0; i < inner.files.size(); ++i) walkAt(inner, i + 1);
  walkAt(outer, 2);

  std::vector<std::u16string> expected;
  for (std::size_t i = 0; i <= kDistance; ++i) expected.push_back(outer.fullPath(i));
  for (std::size_t i = 0; i < inner.files.size(); ++i) expected.push_back(inner.fullPath(i));
  expected.push_back(outer.fullPath(kDistance + 1));
  EXPECT_EQ(log_.paths, expected);
}

}  // namespace
}  // namespace Tallyroot
