// The Windows file services: list files and the files digested, folder listings with their
// identities, attributes and the current directory, on a folder made for each test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/current_directory.h"
#include "platform/directory_search.h"
#include "platform/file.h"
#include "platform/file_info.h"

namespace Tallyroot::platform {
namespace {

namespace fs = std::filesystem;

// Copies the native wide path unit by unit; on Windows wchar_t is 16 bits, so each UTF-16 code
// unit, surrogate halves included, carries over unchanged.
std::u16string u16(const fs::path& path) {
  const std::wstring& wide = path.native();
  return std::u16string(wide.begin(), wide.end());
}

// Gives each test a folder of its own under the temporary directory, made in SetUp and removed
// with everything in it in TearDown.
class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs of the suite apart, and the counter, first 1, keeps the tests of
    // one run apart, so no test sees another's files.
    static int made = 0;
    root_ =
        fs::temp_directory_path() / ("tallyroot-win32-" + std::to_string(::GetCurrentProcessId()) +
                                     "-" + std::to_string(++made));
    fs::create_directories(root_);
  }
  void TearDown() override {
    // The error_code overload keeps a removal that fails from throwing out of TearDown; the folder
    // is then left behind.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Makes any missing parent folders first, so a path such as "sub/x.txt" can be written; binary
  // mode keeps "\r\n" as written, and the temporary stream is closed at the end of the statement,
  // so the file is complete once its path is returned.
  fs::path write(const std::string& relative, const std::string& bytes) const {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A file that cannot be opened reads as an empty string, since the iterator then starts at its
  // end.
  std::string read(const fs::path& path) const {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  fs::path root_;
};

// The existing file must be neither truncated nor replaced: createNew fails with kErrorFileExists
// and the old bytes stay.
TEST_F(Win32FilesTest, CreateNewNeverOverwrites) {
  const fs::path path = write("list.txt", "kept");
  ErrorCode error = kErrorSuccess;
  File file = File::createNew(u16(path), error);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(error, kErrorFileExists);
  EXPECT_EQ(read(path), "kept");
}

TEST_F(Win32FilesTest, WrittenBytesReadBackAndTheEndReadsNothing) {
  const std::u16string path = u16(root_ / "list.txt");
  ErrorCode error = kErrorSuccess;
  {
    // The enclosing block ends the writer before the exclusive reopen below, which would otherwise
    // meet the still-open file.
    File list = File::createNew(path, error);
    ASSERT_TRUE(list.isOpen()) << error;
    ASSERT_TRUE(list.write("0*a\r\n", 5, error));
  }
  File list = File::openForReading(path, Sharing::kExclusive, error);
  ASSERT_TRUE(list.isOpen()) << error;
  char buffer[16];
  std::uint32_t got = 0;
  ASSERT_TRUE(list.read(buffer, sizeof buffer, got, error));
  EXPECT_EQ(std::string(buffer, got), "0*a\r\n");
  // The end of the file is a successful read of zero bytes, not a failed read.
  ASSERT_TRUE(list.read(buffer, sizeof buffer, got, error));
  EXPECT_EQ(got, 0u);
}

// A list inside a walked folder: the walk must not read it while the run holds it, and a list
// being read for digesting must not be taken as a list.
TEST_F(Win32FilesTest, ShareModesDecideWhoMayOpenAFileAgain) {
  const std::u16string path = u16(write("data.bin", "abc"));
  struct Case {
    Sharing held;
    Sharing wanted;
    bool opens;
  };
  // Only a read-shared open beside a read-shared holder succeeds; exclusive on either side refuses
  // the second open.
  for (const Case& c : {Case{Sharing::kExclusive, Sharing::kReadShared, false},
                        Case{Sharing::kExclusive, Sharing::kExclusive, false},
                        Case{Sharing::kReadShared, Sharing::kExclusive, false},
                        Case{Sharing::kReadShared, Sharing::kReadShared, true}}) {
    ErrorCode error = kErrorSuccess;
    // Both handles go out of scope at the end of each pass, so every case starts with the file
    // unopened.
    File held = File::openForReading(path, c.held, error);
    ASSERT_TRUE(held.isOpen()) << error;
    File second = File::openForReading(path, c.wanted, error);
    EXPECT_EQ(second.isOpen(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(error, kErrorSharingViolation);
    }
  }
  ErrorCode error = kErrorSuccess;
  // While created is alive, even a read-shared open of the new file fails, so a list still being
  // written cannot be opened for reading.
  File created = File::createNew(u16(root_ / "new.txt"), error);
  ASSERT_TRUE(created.isOpen()) << error;
  EXPECT_FALSE(File::openForReading(u16(root_ / "new.txt"), Sharing::kReadShared, error).isOpen());
  EXPECT_EQ(error, kErrorSharingViolation);
}

TEST_F(Win32FilesTest, OnlyDiskFilesAreOpenedForDigesting) {
  ErrorCode error = kErrorSuccess;
  // A device would never end; it is refused before the first read.
  EXPECT_FALSE(File::openForReading(u"NUL", Sharing::kReadShared, error).isOpen());
  EXPECT_EQ(error, kErrorInvalidData);
  EXPECT_FALSE(File::openForReading(u16(root_), Sharing::kReadShared, error).isOpen());
  EXPECT_EQ(error, kErrorAccessDenied);
  EXPECT_FALSE(
      File::openForReading(u16(root_ / "missing.txt"), Sharing::kReadShared, error).isOpen());
  EXPECT_EQ(error, kErrorFileNotFound);
}

// The single FoundEntry is handed to every next() call, so its head and name are copied out here
// before the following call.
struct Listed {
  RecordHead head;
  std::u16string name;
};

// Lists until the first code other than success and hands that code back in end, so the caller can
// tell kErrorNoMoreFiles from a listing that failed part way.
std::vector<Listed> listAll(DirectorySearch& search, std::u16string_view folder, ErrorCode& end) {
  std::vector<Listed> entries;
  FoundEntry entry;
  end = search.first(folder, entry);
  while (end == kErrorSuccess) {
    entries.push_back({entry.head, std::u16string(entry.name, entry.nameLength)});
    end = search.next(entry);
  }
  return entries;
}

TEST_F(Win32FilesTest, ListingHoldsEveryEntryWithTheHeadThatAttributesGive) {
  write("a.txt", "abc");
  write("sub/x.txt", "");
  // A file named Empty that holds 70000 bytes, more than 16 bits can count, so the size is checked
  // beyond that bound.
  write("Empty", std::string(70000, 'e'));
  // One search serves both spellings, so first() must start a fresh listing after a finished one.
  DirectorySearch search;
  ErrorCode end = kErrorSuccess;
  // The reader hands the folder over with its trailing backslash; without one works too.
  for (const std::u16string& folder : {u16(root_) + u"\\", u16(root_)}) {
    std::map<std::u16string, RecordHead> byName;
    for (const Listed& listed : listAll(search, folder, end)) byName[listed.name] = listed.head;
    EXPECT_EQ(end, kErrorNoMoreFiles);
    // Five names: ".", "..", "a.txt", "Empty" and "sub"; x.txt lies inside sub and is not listed
    // here.
    ASSERT_EQ(byName.size(), 5u);
    EXPECT_TRUE(byName.count(u".") && byName.count(u".."));
    EXPECT_TRUE(byName[u"sub"].isDirectory());
    EXPECT_FALSE(byName[u"a.txt"].isDirectory());
    EXPECT_EQ(byName[u"a.txt"].size(), 3u);
    EXPECT_EQ(byName[u"Empty"].size(), 70000u);
    // A file argument's head comes from the attributes, a listed file's from the listing:
    // both must agree, or the same file would read differently in a list.
    for (const std::u16string name : {u"a.txt", u"Empty", u"sub"}) {
      RecordHead queried;
      ASSERT_EQ(queryFileAttributes(u16(root_) + u"\\" + name, queried), kErrorSuccess);
      const RecordHead& listed = byName[name];
      EXPECT_EQ(queried.dwFileAttributes, listed.dwFileAttributes);
      EXPECT_EQ(queried.ftCreationTime.ticks(), listed.ftCreationTime.ticks());
      EXPECT_EQ(queried.ftLastWriteTime.ticks(), listed.ftLastWriteTime.ticks());
      EXPECT_EQ(queried.size(), listed.size());
    }
  }
}

TEST_F(Win32FilesTest, ListingsThatCannotStartReportTheSystemsCode) {
  DirectorySearch search;
  FoundEntry entry;
  // A listing that cannot start leaves the search with a default identity.
  EXPECT_EQ(search.first(u16(root_ / "missing") + u"\\", entry), kErrorPathNotFound);
  EXPECT_EQ(search.identity(), FolderIdentity{});
  // Without a listing, next() has nothing more to give.
  EXPECT_EQ(search.next(entry), kErrorNoMoreFiles);
}

TEST_F(Win32FilesTest, FolderIdentityTellsFoldersApartWhateverTheSpelling) {
  fs::create_directories(root_ / "one" / "deeper");
  fs::create_directories(root_ / "two");
  auto identityOf = [](const std::u16string& folder) {
    DirectorySearch search;
    FoundEntry entry;
    EXPECT_EQ(search.first(folder, entry), kErrorSuccess)
        << std::string(folder.begin(), folder.end());
    return search.identity();
  };
  // "deeper\..\" and the upper-case "ONE" both name the folder one and give its identity; a child,
  // a sibling and the parent each give another.
  const FolderIdentity one = identityOf(u16(root_ / "one") + u"\\");
  EXPECT_EQ(identityOf(u16(root_ / "one" / "deeper") + u"\\..\\"), one);
  EXPECT_EQ(identityOf(u16(root_ / "ONE") + u"\\"), one);
  EXPECT_NE(identityOf(u16(root_ / "two") + u"\\"), one);
  EXPECT_NE(identityOf(u16(root_ / "one" / "deeper") + u"\\"), one);
  EXPECT_NE(identityOf(u16(root_) + u"\\"), one);
}

TEST_F(Win32FilesTest, AttributesOfMissingPathsReportTheSystemsCode) {
  RecordHead head;
  // kErrorFileNotFound when only the last part is missing, kErrorPathNotFound when a folder on the
  // way is missing.
  EXPECT_EQ(queryFileAttributes(u16(root_ / "missing.txt"), head), kErrorFileNotFound);
  EXPECT_EQ(queryFileAttributes(u16(root_ / "missing" / "x.txt"), head), kErrorPathNotFound);
  ASSERT_EQ(queryFileAttributes(u16(root_), head), kErrorSuccess);
  EXPECT_TRUE(head.isDirectory());
}

TEST_F(Win32FilesTest, CurrentDirectoryIsTheProcesssOne) {
  const fs::path before = fs::current_path();
  // Changes the process's current directory and sets it back at the end, since other tests run in
  // the same process.
  fs::current_path(root_);
  EXPECT_EQ(currentDirectory().value_or(u"(none)"), u16(fs::current_path()));
  // A drive root keeps its backslash, as the path resolution expects.
  ASSERT_TRUE(::SetCurrentDirectoryW(L"C:\\"));
  EXPECT_EQ(currentDirectory().value_or(u"(none)"), u"C:\\");
  fs::current_path(before);
}

}  // namespace
}  // namespace Tallyroot::platform
