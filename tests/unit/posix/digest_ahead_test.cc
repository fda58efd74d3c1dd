// Files digested for a folder before the walk listed it count only when the walk's own
// listing finds the same files: the same paths, lengths and order, all of them to be read.
// Otherwise the walk's results are what a run without reading ahead gives.
#include "checksum/digest_ahead.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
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

class DigestAheadAdoptionTest : public ::testing::TestWithParam<AdoptionCase> {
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
    ahead->beginFolder(root, folder, entries.data(), entries.size(), adoption.toRead.data());

    for (std::size_t i = 0; i < elements.size(); ++i) {
      const ElementRecord& record = elements[i].record();
      SCOPED_TRACE(adoption.onDisk[i].name);
      std::u16string path;
      formatElementPath(path, root, folder, record.nameView());
      std::uint32_t expected[kChecksumWords] = {};
      auto buffer = std::make_unique<unsigned char[]>(1 << 16);
      const std::unique_ptr<DigestEngine> engine = makeDigestEngine(type);
      ASSERT_TRUE(computeDigest(*engine, buffer.get(), 1 << 16, path, record.size(), expected));
      std::uint32_t got[kChecksumWords] = {};
      ASSERT_TRUE(digestFile(*context, path, record, got));
      EXPECT_EQ(std::vector<std::uint32_t>(got, got + kChecksumWords),
                std::vector<std::uint32_t>(expected, expected + kChecksumWords));
    }
    ahead->endFolder();
  }
}

INSTANTIATE_TEST_SUITE_P(ListedAheadOrNot, DigestAheadAdoptionTest,
                         ::testing::ValuesIn(adoptionCases()), [](const auto& info) {
                           std::string name = info.param.label;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace Tallyroot
