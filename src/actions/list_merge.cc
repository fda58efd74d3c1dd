#include "actions/list_merge.h"

#include "actions/element_paths.h"
#include "actions/list_line.h"
#include "actions/storer.h"
#include "driver/messages.h"

namespace Tallyroot {

StoredListMerge::StoredListMerge(OutputWriter& writer, platform::File* compareHandle)
    : writer_(writer), reader_(compareHandle) {}

ListReader::Status StoredListMerge::look() {
  const ListReader::Status status = reader_.look();
  if (status == ListReader::Status::kInvalid && !failed_) {
    // Not a list of ours, or unreadable: a comparison against it would be a guess.
    failed_ = true;
    writer_.clearProgress();
    writer_.print(u"%s\n (0x%x)\n", {message(kMsgCannotOpenList), reader_.error()});
    writer_.markProgressStart();
  }
  return status;
}

void StoredListMerge::rememberRoot(std::u16string_view root, std::uint32_t pathIndex) {
  if (pathIndex >= roots_.size()) roots_.resize(pathIndex + 1);
  if (!roots_[pathIndex]) roots_[pathIndex] = std::u16string(root);
}

void StoredListMerge::reportNew(std::u16string_view fullPath) {
  // The caller clears the progress: clearing here again after another result was printed
  // would blank that result and write over it.
  if (writer_.redirected()) {
    writer_.print(u"[+] %s\n", {fullPath});
  } else {
    writer_.print(u"%s\n   -> %s\n", {fullPath, message(kMsgNewElement)});
  }
}

void StoredListMerge::reportMissing() {
  // The stored element's path under the root of its own path argument; a line of an argument
  // this run never walked is shown as it stands.
  const std::uint32_t index = reader_.pathIndex();
  scratch_.clear();
  if (index < roots_.size() && roots_[index]) {
    scratch_ = *roots_[index];
    scratch_.push_back(nativeSeparator());
    appendNativePath(scratch_, reader_.relativePath());
  } else {
    scratch_.assign(reader_.relativePath());
  }
  writer_.clearProgress();
  if (writer_.redirected()) {
    writer_.print(u"[-] %s\n", {scratch_});
  } else {
    writer_.print(u"%s\n   -> %s\n", {scratch_, message(kMsgMissingElement)});
  }
}

StoredListMerge::Seek StoredListMerge::seek(std::u16string_view root, std::uint32_t pathIndex,
                                            std::u16string_view fullPath, std::u16string_view key) {
  rememberRoot(root, pathIndex);
  showProcessing(writer_, fullPath);
  for (;;) {
    const ListReader::Status status = look();
    if (status == ListReader::Status::kInvalid) return Seek::kStop;
    const KeyOrder order = status == ListReader::Status::kEnd ? KeyOrder::kCurrentFirst
                                                              : compareKeys(key, reader_.key());
    if (order == KeyOrder::kSame) {
      found_ = reader_.line();
      reader_.consume();
      return Seek::kFound;
    }
    if (order == KeyOrder::kCurrentFirst) {
      writer_.clearProgress();
      reportNew(fullPath);
      writer_.markProgressStart();
      return Seek::kNew;
    }
    reportMissing();
    writer_.markProgressStart();
    reader_.consume();
    showProcessing(writer_, fullPath);
  }
}

void StoredListMerge::compareLines(std::u16string_view root, std::uint32_t,
                                   std::u16string_view fullPath, std::u16string_view currentLine) {
  if (currentLine == found_) return;
  writer_.clearProgress();
  const bool currentIsFolder = isFolderLine(currentLine);
  const bool storedIsFolder = isFolderLine(found_);
  if (currentIsFolder == storedIsFolder) {
    if (writer_.redirected()) {
      writer_.print(u"[*] %s\n", {fullPath});
    } else {
      writer_.print(u"%s\n   -> %s\n", {fullPath, message(kMsgModifiedElement)});
    }
  } else {
    // A file where a folder was, or the other way round: the stored one is gone, the current
    // one is new. The stored one is shown with its own relative path.
    const std::size_t star = found_.find(u'*');
    const std::size_t bar = found_.find(u'|');
    scratch_.assign(root);
    scratch_.push_back(nativeSeparator());
    appendNativePath(scratch_, found_.substr(star + 1, bar - star - 1));
    const auto missing = [&] {
      if (writer_.redirected()) {
        writer_.print(u"[-] %s\n", {scratch_});
      } else {
        writer_.print(u"%s\n   -> %s\n", {scratch_, message(kMsgMissingElement)});
      }
    };
    if (storedIsFolder) {
      reportNew(fullPath);
      missing();
    } else {
      missing();
      reportNew(fullPath);
    }
  }
  writer_.markProgressStart();
}

bool StoredListMerge::endPath(std::u16string_view root, std::uint32_t pathIndex) {
  rememberRoot(root, pathIndex);
  for (;;) {
    if (look() != ListReader::Status::kLine) break;
    if (reader_.pathIndex() != pathIndex) break;
    reportMissing();
    writer_.markProgressStart();
    reader_.consume();
  }
  return !failed_;
}

bool StoredListMerge::endRun() {
  while (look() == ListReader::Status::kLine) {
    reportMissing();
    writer_.markProgressStart();
    reader_.consume();
  }
  return !failed_;
}

}  // namespace Tallyroot
