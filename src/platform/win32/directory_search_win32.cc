#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/directory_search.h"
#include "platform/win32/verbatim_path.h"
#include "platform/win32/wide_text.h"

namespace Tallyroot::platform {
namespace {

// The record head is the first 44 bytes of a find record, copied as the system returns it.
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == sizeof(RecordHead));

// True when the link `found` in `folder` (the folder path with its trailing backslash) cannot
// be followed: its target is gone, cannot be opened by this user, or the links go round in
// circles.
bool leadsNowhere(const std::wstring& folder, const WIN32_FIND_DATAW& found) {
  const std::wstring path = folder + found.cFileName;
  // FILE_FLAG_BACKUP_SEMANTICS opens a folder as well as a file; the link is followed.
  const HANDLE target = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return true;
  ::CloseHandle(target);
  return false;
}

void fillEntry(const std::wstring& folder, const WIN32_FIND_DATAW& found, FoundEntry& entry) {
  // The head is trivially copyable; only its member initialisers make it non-trivial.
  std::memcpy(static_cast<void*>(&entry.head), &found, sizeof(RecordHead));
  // A link that cannot be followed is an entry of its own, with nothing to read and nothing
  // to enter: a system entry, as on POSIX. Only links cost the extra open.
  if (entry.head.isLink() && leadsNowhere(folder, found)) {
    entry.head.dwFileAttributes =
        (entry.head.dwFileAttributes & ~kAttributeDirectory) | kAttributeSystem | kAttributeDevice;
  }
  const std::size_t length = ::wcsnlen(found.cFileName, MAX_PATH);
  std::memcpy(entry.name, found.cFileName, length * sizeof(char16_t));
  entry.name[length] = 0;
  entry.nameLength = static_cast<std::uint32_t>(length);
  entry.identity = {kUnknownVolume, 0};  // a find record holds no file index
}

// The volume serial number and file index of a folder. When the folder cannot be asked, an
// identity that no other folder has: the walk then enters it as a new folder, as it would
// without loop protection, rather than mistaking it for one it is inside.
// Without `followLink`, a folder that is itself a junction or link is not opened through it:
// `isLink` tells that it is one.
FolderIdentity identifyFolder(const std::wstring& folderPath, bool followLink, bool& isLink) {
  static std::atomic<std::uint64_t> unknownFolders{0};
  isLink = false;
  // FILE_FLAG_BACKUP_SEMANTICS opens a folder; a junction or link is followed to its target
  // unless FILE_FLAG_OPEN_REPARSE_POINT opens the reparse point itself.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE folder = ::CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = ::GetFileInformationByHandle(folder, &info);
    ::CloseHandle(folder);
    if (known) {
      isLink = !followLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      return {info.dwVolumeSerialNumber,
              (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    }
  }
  return {kUnknownVolume, ++unknownFolders};
}

}  // namespace

struct DirectorySearch::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  std::wstring folder;  // with its trailing backslash
  FolderIdentity identity;
  WIN32_FIND_DATAW found;
};

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() {
  close();
}

ErrorCode DirectorySearch::first(std::u16string_view folderPath, FoundEntry& entry,
                                 bool followLink) {
  close();
  // Listed and identified through its verbatim path, so that a folder named like a device or
  // ending in a dot or space is the one listed, at any length.
  std::u16string withSeparator(folderPath);
  if (withSeparator.empty() || withSeparator.back() != u'\\') withSeparator.push_back(u'\\');
  std::wstring folder = verbatimPath(withSeparator);
  auto state = std::make_unique<State>();
  // Asked before the listing, so that a folder that became a link is not listed through it.
  bool isLink = false;
  state->identity = identifyFolder(folder, followLink, isLink);
  if (isLink) return ERROR_CANT_RESOLVE_FILENAME;
  const std::wstring pattern = folder + L'*';
  state->find = ::FindFirstFileW(pattern.c_str(), &state->found);
  // A folder without any entry (a volume root has no "." and "..") fails with
  // ERROR_FILE_NOT_FOUND; the code goes back as the system gives it.
  if (state->find == INVALID_HANDLE_VALUE) return ::GetLastError();
  fillEntry(folder, state->found, entry);
  state->folder = std::move(folder);
  state_ = std::move(state);
  return kErrorSuccess;
}

ErrorCode DirectorySearch::next(FoundEntry& entry) {
  if (!state_) return kErrorNoMoreFiles;
  if (!::FindNextFileW(state_->find, &state_->found)) return ::GetLastError();
  fillEntry(state_->folder, state_->found, entry);
  return kErrorSuccess;
}

FolderIdentity DirectorySearch::identity() const {
  return state_ ? state_->identity : FolderIdentity{};
}

void DirectorySearch::close() {
  if (state_ && state_->find != INVALID_HANDLE_VALUE) ::FindClose(state_->find);
  state_.reset();
}

}  // namespace Tallyroot::platform
