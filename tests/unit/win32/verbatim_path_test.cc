// The verbatim form of the program's paths, and what it reaches: files whose names the system
// would otherwise take for devices or cut at their trailing dots and spaces.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/directory_search.h"
#include "platform/file.h"
#include "platform/file_info.h"
#include "platform/win32/verbatim_path.h"

namespace Tallyroot::platform {
namespace {

namespace fs = std::filesystem;

TEST(VerbatimPath, AbsolutePathsGetThePrefixAndEverythingElseStaysAsItIs) {
  struct Case {
    std::u16string_view path;
    std::wstring_view expected;
  };
  const Case cases[] = {
      {uR"(C:\data\aux.txt)", LR"(\\?\C:\data\aux.txt)"},
      {uR"(z:\data\name. )", LR"(\\?\z:\data\name. )"},
      {uR"(C:\)", LR"(\\?\C:\)"},
      {uR"(C:\data\)", LR"(\\?\C:\data\)"},
      {uR"(\\server\share\con)", LR"(\\?\UNC\server\share\con)"},
      {uR"(\\server\share)", LR"(\\?\UNC\server\share)"},
      // Verbatim already, or a device path.
      {uR"(\\?\C:\data)", LR"(\\?\C:\data)"},
      {uR"(\\.\pipe\x)", LR"(\\.\pipe\x)"},
      // Text the system still has to resolve keeps its ordinary form.
      {u"C:", L"C:"},
      {u"C:data", L"C:data"},
      {uR"(data\aux.txt)", LR"(data\aux.txt)"},
      {uR"(\data)", LR"(\data)"},
      {u"NUL", L"NUL"},
      {uR"(\\server)", LR"(\\server)"},
      {uR"(\\server\\share)", LR"(\\server\\share)"},
      {u"C:/data/a.txt", L"C:/data/a.txt"},
      {uR"(C:\data\..\a.txt)", LR"(C:\data\..\a.txt)"},
      {uR"(C:\data\.\a.txt)", LR"(C:\data\.\a.txt)"},
      {uR"(C:\data\\a.txt)", LR"(C:\data\\a.txt)"},
      {uR"(\\server\share\.)", LR"(\\server\share\.)"},
      // Names that only look like `.` and `..` are names.
      {uR"(C:\data\...\a.)", LR"(\\?\C:\data\...\a.)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.path)));
    EXPECT_EQ(verbatimPath(c.path), c.expected);
  }
}

// Files named like devices, or with a dot or a space at the end, made as a Linux program or a
// share would make them: found, examined, listed and read by their ordinary full paths.
TEST(VerbatimPath, FilesWithNamesTheSystemWouldReinterpretAreReached) {
  const fs::path root =
      fs::temp_directory_path() / ("tallyroot-verbatim-" + std::to_string(::GetCurrentProcessId()));
  fs::create_directories(root);
  const std::wstring folder = root.native();
  ASSERT_TRUE(folder.size() > 3 && folder[1] == L':') << "the temporary folder is not on a drive";
  const std::u16string folderText(folder.begin(), folder.end());
  const std::u16string names[] = {u"aux.txt", u"con", u"nul", u"com1.log", u"dot.", u"space "};
  for (const std::u16string& name : names) {
    const std::wstring verbatim =
        L"\\\\?\\" + folder + L"\\" + std::wstring(name.begin(), name.end());
    const HANDLE file = ::CreateFileW(verbatim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
    DWORD written = 0;
    ::WriteFile(file, "abc", 3, &written, nullptr);
    ::CloseHandle(file);
  }

  for (const std::u16string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    const std::u16string path = folderText + u"\\" + name;
    RecordHead head;
    EXPECT_EQ(queryFileAttributes(path, head), kErrorSuccess);
    EXPECT_FALSE(head.isDirectory());

    ErrorCode error = kErrorSuccess;
    File file = File::openForReading(path, Sharing::kReadShared, error);
    ASSERT_TRUE(file.isOpen()) << error;
    char buffer[8];
    std::uint32_t got = 0;
    EXPECT_TRUE(file.read(buffer, sizeof buffer, got, error));
    EXPECT_EQ(std::string(buffer, got), "abc");

    FolderFiles folderFiles;
    File inFolder = folderFiles.open(path, folderText.size() + 1, 1, error);
    EXPECT_TRUE(inFolder.isOpen()) << error;
  }

  DirectorySearch search;
  FoundEntry entry;
  int listed = 0;
  for (ErrorCode end = search.first(folderText, entry); end == kErrorSuccess;
       end = search.next(entry)) {
    ++listed;
  }
  EXPECT_EQ(listed, 2 + static_cast<int>(std::size(names)));  // with "." and ".."
  search.close();

  for (const std::u16string& name : names) {
    const std::wstring verbatim =
        L"\\\\?\\" + folder + L"\\" + std::wstring(name.begin(), name.end());
    ::DeleteFileW(verbatim.c_str());
  }
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace Tallyroot::platform
