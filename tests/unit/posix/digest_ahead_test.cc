// Files digested for a folder before the walk listed it count only when the walk's own
// listing finds the same files: the same paths, lengths and order, all of them to be read.
// Otherwise the walk's results are what a run without reading ahead gives.
#include "checksum/digest_ahead.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "base/element_paths.h"
#include "checksum/file_digest.h"
#include "platform/posix/name_encoding.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

namespace fs = std::filesystem;
using testing_support::Element;

struct File {
  std::string name;
  std::string content;
};

// The checksum the walk gets for the file at `path` through the read-ahead is what reading the
// file alone gives.
void expectWhatItsOwnReadGives(FileDigestContext& context, const std::u16string& path,
                               const ElementRecord& record) {
  std::uint32_t expected[kChecksumWords] = {};
  auto buffer = std::make_unique<unsigned char[]>(1 << 16);
  const std::unique_ptr<DigestEngine> engine = makeDigestEngine(context.type());
  ASSERT_TRUE(computeDigest(*engine, buffer.get(), 1 << 16, path, record.size(), expected));
  std::uint32_t got[kChecksumWords] = {};
  ASSERT_TRUE(digestFile(context, path, record, got));
  EXPECT_EQ(std::vector<std::uint32_t>(got, got + kChecksumWords),
            std::vector<std::uint32_t>(expected, expected + kChecksumWords));
}

// A case's label as a test name.
std::string caseName(std::string label) {
  for (char& c : label) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return label;
}

struct AdoptionCase {
  const char* label;
  std::vector<File> listedAhead;  // the lengths of these contents are what the lister saw
  std::vector<File> onDisk;       // what the walk lists and reads
  std::vector<std::uint8_t> toRead;
};

std::vector<AdoptionCase> adoptionCases() {
  return {
      {"same files",
       {{"a", "abc"}, {"b", "0123456789"}},
       {{"a", "abc"}, {"b", "0123456789"}},
       {1, 1}},
      {"a length changed",
       {{"a", "abc"}, {"b", "01234"}},
       {{"a", "abc"}, {"b", "0123456789"}},
       {1, 1}},
      {"one more file", {{"a", "abc"}}, {{"a", "abcd"}, {"b", "xyz"}}, {1, 1}},
      {"one file fewer",
       {{"a", "abc"}, {"b", "xy"}, {"c", "z"}},
       {{"a", "abcd"}, {"c", "z"}},
       {1, 1}},
      {"another name", {{"a", "abc"}, {"b", "xyz"}}, {{"a", "abc"}, {"c", "xyz"}}, {1, 1}},
      {"a file not to be read", {{"a", "abc"}, {"b", "xyz"}}, {{"a", "abc"}, {"b", "xyz"}}, {1, 0}},
  };
}

// Each case's files go into the folder `sub` of a temporary folder of its own.
template <typename Case>
class TemporaryFolderTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tallyroot-ahead-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "sub");
  }
  void TearDown() override {
    setDigestWorkerCountForTesting(-1);
    fs::remove_all(root_);
  }
  fs::path root_;
};

class DigestAheadAdoptionTest : public TemporaryFolderTest<AdoptionCase> {};

TEST_P(DigestAheadAdoptionTest, WalkGetsWhatItsOwnReadGives) {
  const AdoptionCase& adoption = GetParam();
  for (const ChecksumType type : {ChecksumType::kMd5, ChecksumType::kCrc}) {
    SCOPED_TRACE(type == ChecksumType::kMd5 ? "md5" : "crc");
    setDigestWorkerCountForTesting(2);
    const std::unique_ptr<FileDigestContext> context = createDigestContext(type);
    DigestAhead* ahead = context->ahead();
    ASSERT_NE(ahead, nullptr);
    const std::u16string root = platform::decodePath(root_.string());
    const std::u16string folder = u"sub";

    // The lister saw these files, and workers may digest them at once.
    for (const File& file : adoption.listedAhead) {
      std::ofstream(root_ / "sub" / file.name, std::ios::binary) << file.content;
    }
    std::vector<std::u16string> names;
    for (const File& file : adoption.listedAhead) names.push_back(platform::decodePath(file.name));
    std::vector<DigestAhead::ListedFile> listed;
    for (std::size_t i = 0; i < names.size(); ++i)
      listed.push_back({names[i], adoption.listedAhead[i].content.size()});
    ahead->beginFolderAhead(0, root, folder, listed);

    // What the walk then finds. A file that stays as it was is left alone: a worker may be
    // reading it.
    for (const File& file : adoption.listedAhead) {
      bool kept = false;
      for (const File& now : adoption.onDisk) kept = kept || now.name == file.name;
      if (!kept) fs::remove(root_ / "sub" / file.name);
    }
    std::vector<Element> elements;
    for (const File& file : adoption.onDisk) {
      bool same = false;
      for (const File& before : adoption.listedAhead)
        same = same || (before.name == file.name && before.content == file.content);
      if (!same) std::ofstream(root_ / "sub" / file.name, std::ios::binary) << file.content;
      elements.emplace_back(platform::decodePath(file.name), file.content.size());
    }
    std::vector<ElementEntry> entries(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
      entries[i].record = const_cast<ElementRecord*>(&elements[i].record());
    ahead->beginFolder(root, folder, entries.data(), entries.size(), adoption.toRead);

    for (std::size_t i = 0; i < elements.size(); ++i) {
      const ElementRecord& record = elements[i].record();
      SCOPED_TRACE(adoption.onDisk[i].name);
      std::u16string path;
      formatElementPath(path, root, folder, record.nameView());
      expectWhatItsOwnReadGives(*context, path, record);
    }
    ahead->endFolder();
  }
}

INSTANTIATE_TEST_SUITE_P(ListedAheadOrNot, DigestAheadAdoptionTest,
                         ::testing::ValuesIn(adoptionCases()),
                         [](const auto& info) { return caseName(info.param.label); });

// A wide folder holds only the jobs near the walk's place, in a ring refilled as the walk moves
// on. Whatever the walk asks for, in whatever stretches the files are marked to be read ahead,
// each file it asks for gets what reading it alone gives: with files passed without asking
// (a compare passes new files) for longer than the ring, and folders among the files.
struct WideFolderCase {
  const char* label;
  bool (*asked)(int file);    // whether the walk asks for file `file`
  bool (*toRead)(int file);   // whether it is marked to be read ahead
  std::size_t entriesMarked;  // entries marked when the folder begins; the rest a little later
};

void PrintTo(const WideFolderCase& wide, std::ostream* os) {
  *os << wide.label;
}

constexpr int kWideFolderFiles = 1500;

std::vector<WideFolderCase> wideFolderCases() {
  return {
      {"every file asked for and read ahead", [](int) { return true; }, [](int) { return true; },
       SIZE_MAX},
      {"files passed for longer than the ring", [](int file) { return file < 200 || file >= 1100; },
       [](int file) { return file < 200 || file >= 1100; }, SIZE_MAX},
      {"every third file passed", [](int file) { return file % 3 != 1; },
       [](int file) { return file % 3 != 1; }, SIZE_MAX},
      {"some asked for read by the walk alone", [](int) { return true; },
       [](int file) { return file % 5 != 0; }, SIZE_MAX},
      {"marks known in stretches", [](int file) { return file < 700 || file >= 1300; },
       [](int file) { return file < 700 || file >= 1300; }, 120},
  };
}

class DigestAheadWideFolderTest : public TemporaryFolderTest<WideFolderCase> {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    DigestAhead::setWideFolderSlotsForTesting(1);  // as few as the window ahead needs
  }
  void TearDown() override {
    DigestAhead::setWideFolderSlotsForTesting(0);
    TemporaryFolderTest::TearDown();
  }
};

TEST_P(DigestAheadWideFolderTest, EveryFileAskedForGetsWhatItsOwnReadGives) {
  const WideFolderCase& wide = GetParam();
  // Files of assorted lengths, some past what is hashed side by side, with a folder among
  // them every so often.
  std::vector<Element> elements;
  std::vector<int> fileOf;  // each entry's file number, -1 for a folder
  for (int file = 0; file < kWideFolderFiles; ++file) {
    if (file % 97 == 13) {
      elements.emplace_back(u"d" + std::u16string(1, static_cast<char16_t>(u'a' + file % 26)) +
                                platform::decodePath(std::to_string(file)),
                            0, true);
      fileOf.push_back(-1);
    }
    const std::size_t length =
        file % 250 == 7 ? 300 * 1024 : static_cast<std::size_t>(file * 37 % 3000);
    const std::string name = "f" + std::to_string(10000 + file);
    std::ofstream(root_ / "sub" / name, std::ios::binary)
        << std::string(length, static_cast<char>('a' + file % 26));
    elements.emplace_back(platform::decodePath(name), length);
    fileOf.push_back(file);
  }
  std::vector<ElementEntry> entries(elements.size());
  std::vector<std::uint8_t> toRead(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    entries[i].record = const_cast<ElementRecord*>(&elements[i].record());
    toRead[i] = fileOf[i] >= 0 && wide.toRead(fileOf[i]) ? 1 : 0;
  }
  const std::size_t marked = std::min(wide.entriesMarked, entries.size());

  for (const ChecksumType type : {ChecksumType::kMd5, ChecksumType::kCrc}) {
    SCOPED_TRACE(type == ChecksumType::kMd5 ? "md5" : "crc");
    setDigestWorkerCountForTesting(2);
    const std::unique_ptr<FileDigestContext> context = createDigestContext(type);
    DigestAhead* ahead = context->ahead();
    ASSERT_NE(ahead, nullptr);
    const std::u16string root = platform::decodePath(root_.string());
    ahead->beginFolder(root, u"sub", entries.data(), entries.size(),
                       std::span<const std::uint8_t>(toRead).first(marked));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The rest of the marks come when the walk is a little way in.
      if (i == marked / 2 && marked < entries.size())
        ahead->readAheadToo(countFiles(entries.data(), marked), entries.data() + marked,
                            entries.size() - marked, toRead.data() + marked);
      if (fileOf[i] < 0 || !wide.asked(fileOf[i])) continue;
      const ElementRecord& record = *entries[i].record;
      SCOPED_TRACE(fileOf[i]);
      std::u16string path;
      formatElementPath(path, root, u"sub", record.nameView());
      expectWhatItsOwnReadGives(*context, path, record);
      if (HasFailure()) return;  // one file's account is enough
    }
    ahead->endFolder();
  }
}

INSTANTIATE_TEST_SUITE_P(AskedAndMarked, DigestAheadWideFolderTest,
                         ::testing::ValuesIn(wideFolderCases()),
                         [](const auto& info) { return caseName(info.param.label); });

}  // namespace
}  // namespace Tallyroot
