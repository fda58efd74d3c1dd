/*
 * Lists one folder's entries for the walk, through a live search of the file system view or by
 * replaying a recorded listing, and copies each entry that passes the flag filter into an element
 * record. open must succeed before next; next reads one entry ahead, keeps the end or error it
 * meets in status_ and reports it on the following call. close returns the parser to its closed
 * state, where next returns kEFail.
 */
#include "walk/directory_parser.h"

#include <cstring>

#include "base/element_paths.h"

namespace Tallyroot {
namespace {

// The end of the listing becomes S_FALSE (1), any other error its HRESULT.
std::int32_t statusFromError(platform::ErrorCode error) {
  if (error == platform::kErrorNoMoreFiles) return platform::kSFalse;
  return static_cast<std::int32_t>(platform::hresultFromWin32(error));
}

}  // namespace

std::int32_t ODirectoryParserW::open(const FileSystemView& fileSystem,
                                     std::u16string_view folderPath, std::uint32_t flags,
                                     std::unique_ptr<RecordedListing> recorded, bool followLink) {
  close();
  std::u16string prefix(folderPath);
  // The prefix ends in exactly one separator: "C:\data" becomes "C:\data\".
  if (prefix.empty() || prefix.back() != nativeSeparator()) prefix.push_back(nativeSeparator());
  recorded_ = std::move(recorded);
  if (!recorded_) search_ = fileSystem.newSearch();
  // The first entry is read here already, so next starts from an entry in hand.
  const platform::ErrorCode error =
      recorded_ ? recorded_->first(findData_) : search_->first(prefix, findData_, followLink);
  // On failure open_ stays false, so close does nothing and next keeps returning kEFail.
  if (error != platform::kErrorSuccess) {
    search_.reset();
    recorded_.reset();
    return static_cast<std::int32_t>(platform::hresultFromWin32(error));
  }
  prefix_ = std::move(prefix);
  flags_ = flags;
  status_ = 0;
  open_ = true;
  return 0;
}

bool isListedEntry(const platform::RecordHead& head, std::u16string_view name,
                   std::uint32_t flags) {
  if (name == u"." || name == u"..") return false;
  const std::uint32_t attributes = head.dwFileAttributes;
  if ((attributes & platform::kAttributeHidden) && !(flags & kEnumHidden)) return false;
  if ((attributes & platform::kAttributeSystem) && !(flags & kEnumSystem)) return false;
  // A link to a folder that is not followed counts as a system entry and is listed only with
  // kEnumSystem.
  if (isUnfollowedLink(head, flags) && !(flags & kEnumSystem)) return false;
  if ((attributes & platform::kAttributeDirectory) && !(flags & kEnumFolders)) return false;
  if (!(attributes & platform::kAttributeDirectory) && !(flags & kEnumFiles)) return false;
  return true;
}

bool ODirectoryParserW::passes() const {
  return isListedEntry(findData_.head, {findData_.name, findData_.nameLength}, flags_);
}

std::int32_t ODirectoryParserW::next(ElementRecord* record) {
  if (status_ != 0) return status_;
  // Entries that fail the filter are skipped until one passes or the listing ends.
  while (!passes()) {
    const platform::ErrorCode error = fetchNext();
    if (error != platform::kErrorSuccess) {
      status_ = statusFromError(error);
      return status_;
    }
  }
  const std::size_t prefixLength = (flags_ & kEnumFullPath) ? prefix_.size() : 0;
  if (prefixLength + findData_.nameLength > kMaxRecordPathUnits) {
    // The record cannot hold such a path; the listing cannot go on truthfully.
    status_ =
        static_cast<std::int32_t>(platform::hresultFromWin32(platform::kErrorFilenameTooLong));
    return status_;
  }
  // The record takes the name alone; the limit above counts the folder's path as well, since
  // that is the path the element will be opened and stored under.
  record->takeFrom(findData_.head);
  char16_t* name = record->name();
  std::memcpy(name, findData_.name, findData_.nameLength * sizeof(char16_t));
  name[findData_.nameLength] = 0;
  lastIdentity_ = findData_.identity;

  // Reads ahead: an end or error found here goes into status_ for the next call, while this entry
  // is still reported with 0.
  const platform::ErrorCode error = fetchNext();
  if (error != platform::kErrorSuccess) status_ = statusFromError(error);
  return 0;
}

platform::ErrorCode ODirectoryParserW::fetchNext() {
  return recorded_ ? recorded_->next(findData_) : search_->next(findData_);
}

void ODirectoryParserW::close() {
  if (!open_) return;
  search_.reset();
  recorded_.reset();
  flags_ = 0;
  prefix_.clear();
  open_ = false;
  status_ = platform::kEFail;
}

}  // namespace Tallyroot
