#include "actions/list_merge.h"

#include "actions/checksum_field.h"
#include "actions/list_line.h"
#include "actions/results.h"
#include "base/catalogue.h"
#include "base/element_paths.h"
#include "base/failure_notice.h"
#include "base/format.h"
#include "base/glob_pattern.h"

namespace Tallyroot {

StoredListMerge::StoredListMerge(OutputWriter& writer, platform::File* compareHandle,
                                 std::u16string listPath)
    : writer_(writer),
      reader_(compareHandle),
      keysAhead_(compareHandle),
      listPath_(std::move(listPath)) {}

ListReader::Status StoredListMerge::look() {
  if (typeMismatch_) return ListReader::Status::kInvalid;
  const ListReader::Status status = reader_.look();
  if (status == ListReader::Status::kLine && !typeChecked_ && runType_ &&
      !isFolderLine(reader_.line())) {
    // The first stored file line tells the type the list was stored with.
    typeChecked_ = true;
    if (const std::optional<ChecksumType> stored = otherStoredType(reader_.line(), *runType_)) {
      typeMismatch_ = true;
      failed_ = true;
      std::u16string reason;
      formatInto(reason, u"stored with -checksum %s, not %s",
                 {checksumTypeName(*stored), checksumTypeName(*runType_)});
      noteFailureReason(u"checksum list", listPath_, reason);
      writer_.clearProgress();
      formatInto(reason, u"%s\n   %s: '%s'\n   %s: '%s'\n",
                 {message(kMsgOtherChecksumType), message(kMsgTypeInList),
                  checksumTypeName(*stored), message(kMsgTypeInRun), checksumTypeName(*runType_)});
      writer_.printMessage(reason);
      writer_.markProgressStart();
      return ListReader::Status::kInvalid;
    }
  }
  if (status == ListReader::Status::kInvalid && !failed_) {
    failed_ = true;
    // Reading was given up for an interruption: the run stops, and the list is fine.
    if (reader_.error() == platform::kErrorOperationAborted) return status;
    // Not a list of ours, or unreadable: a comparison against it would be a guess.
    if (const std::uint64_t line = reader_.refusedLine(); line != 0) {
      std::u16string reason;
      formatInto(
          reason, u"line %I64i: %s",
          {static_cast<std::int64_t>(line),
           reader_.outOfOrderLine() != 0 ? u"out of order" : u"not a line of a checksum list"});
      noteFailureReason(u"checksum list", listPath_, reason);
    } else {
      noteFailure(u"checksum list", listPath_, reader_.error());
    }
    writer_.clearProgress();
    std::u16string text;
    if (const std::uint64_t line = reader_.outOfOrderLine(); line != 0) {
      // Lines swapped or repeated: where, as "list:line", since the list may be long.
      formatInto(text, u"%s\n (0x%x) %s:%I64i",
                 {message(kMsgCannotOpenList), reader_.error(), listPath_,
                  static_cast<std::int64_t>(line)});
    } else {
      formatInto(text, u"%s\n (0x%x)", {message(kMsgCannotOpenList), reader_.error()});
    }
    writer_.printMessage(text);
    writer_.markProgressStart();
  }
  return status;
}

void StoredListMerge::rememberRoot(std::u16string_view root, std::uint32_t pathIndex) {
  if (pathIndex >= roots_.size()) roots_.resize(pathIndex + 1);
  if (!roots_[pathIndex]) roots_[pathIndex] = std::u16string(root);
}

void StoredListMerge::reportStoredLineMissing() {
  if (excludes_ != nullptr &&
      excludes_->excludesWithAncestors(reader_.relativePath(), isFolderLine(reader_.line()))) {
    // Left out of the walk on purpose. The progress text goes as for a report, since the
    // caller takes the cursor as the new progress start.
    writer_.clearProgress();
    return;
  }
  // The stored element's path under the root of its own path argument. A line of an argument
  // this run never walked has no root: its path is shown below "<index>", the stored path
  // index in angle brackets, which no path of this run can begin with (they are absolute, and
  // '<' and '>' are no characters of Windows names).
  const std::uint32_t index = reader_.pathIndex();
  if (index < roots_.size() && roots_[index]) {
    scratch_ = *roots_[index];
  } else {
    formatInto(scratch_, u"<%i>", {index});
  }
  scratch_.push_back(nativeSeparator());
  appendNativePath(scratch_, reader_.relativePath());
  writer_.clearProgress();
  reportMissing(writer_, scratch_, reader_.line());
}

// Keys follow the walk's order, in which names that differ only in letter case are two
// elements, ordered by their code units; an element and a stored line are the same element
// when their keys are equal. A name whose case alone changed (a.txt, now A.txt) must still be
// one modified element, so a current key and a stored key that lie in the same folder and
// whose names differ only in case are taken as one element renamed in case, unless either
// name still has its exact counterpart on the other side:
//  - the current name sorts first: the stored name is still there when the walk visits it
//    after this element; the folder's names that fold alike come right after each other, so
//    the later siblings that fold alike with this one are the only candidates;
//  - the stored name sorts first: the current name is still stored when a later stored line
//    has exactly the current key; stored lines come in key order, so only the lines up to the
//    current key are looked at (the stored folder's contents included), as far as the
//    reader's look ahead reaches (ListReader::kAheadUnits from the stored line); beyond it
//    the names count as one element renamed.
// A stored folder taken as renamed maps its stored contents to the current name, so that they
// meet the current folder's contents in order and by key.
bool StoredListMerge::isCaseOnlyRename(std::u16string_view key, std::size_t nameUnits,
                                       const ListKey& current, const ListKey& stored,
                                       KeyOrder order,
                                       std::span<const ElementEntry> laterSiblings) {
  // The mapped stored key as text: the stored index and its '*', then the mapped path.
  const std::u16string_view storedText = reader_.key();
  storedKey_.assign(storedText.substr(0, storedText.size() - reader_.relativePath().size()));
  storedKey_.append(stored.path);
  if (!differInLastNameCaseOnly(key, storedKey_)) return false;
  if (order == KeyOrder::kCurrentFirst) {
    // The siblings' keys: the current key without its own name, then each sibling's name.
    for (const ElementEntry& sibling : laterSiblings) {
      siblingKey_.assign(key.substr(0, key.size() - nameUnits));
      appendListPath(siblingKey_, sibling.record->nameView());
      if (siblingKey_ == storedKey_) return false;
      if (!differInLastNameCaseOnly(key, siblingKey_)) break;
    }
    return true;
  }
  // The first key ahead is the stored line's own; looking ahead moves the window, so `stored`
  // is not used from here on.
  reader_.keysAhead(storedAhead_);
  for (std::size_t k = 1; k < storedAhead_.size(); ++k) {
    const KeyOrder ahead = compareKeys(current, mapStoredKey(storedAhead_[k], aheadPath_));
    if (ahead == KeyOrder::kSame) return false;
    if (ahead == KeyOrder::kCurrentFirst) break;
  }
  return true;
}

bool StoredListMerge::liesBelow(const ListKey& stored, const CaseRename& rename) {
  return stored.index == rename.index && stored.path.size() > rename.storedPath.size() &&
         stored.path.starts_with(rename.storedPath) &&
         stored.path[rename.storedPath.size()] == u'\\';
}

ListKey StoredListMerge::mapStoredKey(const ListKey& stored, std::u16string& mappedPath) const {
  for (auto rename = renames_.rbegin(); rename != renames_.rend(); ++rename) {
    if (liesBelow(stored, *rename)) {
      mappedPath.assign(rename->currentPath);
      mappedPath.append(stored.path.substr(rename->storedPath.size()));
      return {stored.index, mappedPath};
    }
  }
  return stored;
}

void StoredListMerge::forgetRenamesLeft(const ListKey& stored) {
  // A stored folder's contents come right after it: once a line lies outside, none is left.
  while (!renames_.empty() && !liesBelow(stored, renames_.back())) renames_.pop_back();
}

StoredListMerge::Seek StoredListMerge::seek(std::u16string_view root, std::uint32_t pathIndex,
                                            std::u16string_view fullPath, std::u16string_view key,
                                            std::size_t nameUnits,
                                            std::span<const ElementEntry> laterSiblings) {
  rememberRoot(root, pathIndex);
  showProcessing(writer_, fullPath);
  const ListKey current = splitListKey(key);
  for (;;) {
    const ListReader::Status status = look();
    if (status == ListReader::Status::kInvalid) return Seek::kStop;
    KeyOrder order = KeyOrder::kCurrentFirst;
    if (status == ListReader::Status::kLine) {
      forgetRenamesLeft(reader_.parsedKey());
      const ListKey stored = mapStoredKey(reader_.parsedKey(), storedPath_);
      order = compareKeys(current, stored);
      if (order != KeyOrder::kSame &&
          isCaseOnlyRename(key, nameUnits, current, stored, order, laterSiblings)) {
        renames_.push_back({reader_.pathIndex(), std::u16string(reader_.relativePath()),
                            std::u16string(current.path)});
        order = KeyOrder::kSame;
      }
    }
    if (order == KeyOrder::kSame) {
      found_ = reader_.line();
      reader_.consume();
      return Seek::kFound;
    }
    if (order == KeyOrder::kCurrentFirst) {
      writer_.clearProgress();
      reportNew(writer_, fullPath);
      writer_.markProgressStart();
      return Seek::kNew;
    }
    reportStoredLineMissing();
    writer_.markProgressStart();
    reader_.consume();
    showProcessing(writer_, fullPath);
  }
}

void StoredListMerge::compareLines(std::u16string_view root, std::u16string_view fullPath,
                                   std::u16string_view currentLine) {
  if (currentLine == found_) return;
  writer_.clearProgress();
  const bool currentIsFolder = isFolderLine(currentLine);
  const bool storedIsFolder = isFolderLine(found_);
  if (currentIsFolder == storedIsFolder) {
    reportModified(writer_, fullPath, found_, currentLine);
  } else {
    // A file where a folder was, or the other way round: the stored one is gone, the current
    // one is new. The stored one is shown with its own relative path, unless the patterns
    // leave it out (a folder-only pattern, say, where a file now stands).
    const std::size_t star = found_.find(u'*');
    const std::size_t bar = found_.find(u'|');
    const std::u16string_view storedPath = found_.substr(star + 1, bar - star - 1);
    if (excludes_ != nullptr && excludes_->excludesWithAncestors(storedPath, storedIsFolder)) {
      reportNew(writer_, fullPath);
      writer_.markProgressStart();
      return;
    }
    scratch_.assign(root);
    scratch_.push_back(nativeSeparator());
    appendNativePath(scratch_, storedPath);
    // Both results follow the one blanking above; the folder's result comes last, next to
    // the results of its contents that follow.
    if (storedIsFolder) {
      reportNew(writer_, fullPath);
      reportMissing(writer_, scratch_, found_);
    } else {
      reportMissing(writer_, scratch_, found_);
      reportNew(writer_, fullPath);
    }
  }
  writer_.markProgressStart();
}

bool StoredListMerge::endPath(std::u16string_view root, std::uint32_t pathIndex) {
  rememberRoot(root, pathIndex);
  for (;;) {
    if (look() != ListReader::Status::kLine) break;
    if (reader_.pathIndex() != pathIndex) break;
    reportStoredLineMissing();
    writer_.markProgressStart();
    reader_.consume();
  }
  return !failed_;
}

std::size_t StoredListMerge::markStoredFiles(std::uint32_t pathIndex, std::u16string_view folder,
                                             const ElementEntry* entries, std::size_t count,
                                             std::size_t from, std::vector<std::uint8_t>& stored) {
  stored.clear();
  if (from >= count) return count;
  // A list that failed marks nothing, and never will.
  if (failed_) {
    stored.assign(count - from, 0);
    return count;
  }
  if (keysAhead_.usable()) return markWithCursor(pathIndex, folder, entries, count, from, stored);
  reader_.keysAhead(storedAhead_);
  // Both run in the same order: one pass pairs each file with its stored line, if any.
  std::size_t next = 0;  // the first stored key not yet passed
  for (std::size_t element = from; element < count; ++element) {
    const ElementRecord& record = *entries[element].record;
    if (record.isDirectory()) {
      stored.push_back(0);
      continue;
    }
    fileKey_.clear();
    appendListPath(fileKey_, folder);
    if (!folder.empty()) fileKey_.push_back(u'\\');
    appendListPath(fileKey_, record.nameView());
    const ListKey file{pathIndex, fileKey_};
    KeyOrder order = KeyOrder::kStoredFirst;
    while (next < storedAhead_.size() &&
           (order = compareKeys(file, storedAhead_[next])) == KeyOrder::kStoredFirst) {
      ++next;
    }
    // The rest lies beyond the look ahead: unknown for now.
    if (next == storedAhead_.size()) return element;
    stored.push_back(order == KeyOrder::kSame ? 1 : 0);
    if (order == KeyOrder::kSame) ++next;
  }
  return count;
}

std::size_t StoredListMerge::markWithCursor(std::uint32_t pathIndex, std::u16string_view folder,
                                            const ElementEntry* entries, std::size_t count,
                                            std::size_t from, std::vector<std::uint8_t>& stored) {
  // The keys of the folder's elements: the folder's path in list form, then each name.
  const auto appendKeyPath = [folder](std::u16string& out, const ElementRecord& record) {
    appendListPath(out, folder);
    if (!folder.empty()) out.push_back(u'\\');
    appendListPath(out, record.nameView());
  };
  // No key before the first element asked about is asked about again.
  fileKey_.clear();
  appendKeyPath(fileKey_, *entries[from].record);
  keysAhead_.passBefore({pathIndex, fileKey_});
  // The files are asked about a batch at a time, so that a wide folder's keys are never held
  // all at once: the cursor reaches a bounded stretch of the list, and once a file lies beyond
  // it, so do all after it.
  constexpr std::size_t kFilesPerBatch = 1024;
  std::size_t element = from;
  while (element < count) {
    fileKeys_.clear();
    fileKeyEnds_.clear();
    const std::size_t batchStart = element;
    for (; element < count && fileKeyEnds_.size() < kFilesPerBatch; ++element) {
      const ElementRecord& record = *entries[element].record;
      if (record.isDirectory()) continue;
      appendKeyPath(fileKeys_, record);
      fileKeyEnds_.push_back(fileKeys_.size());
    }
    filePaths_.clear();
    for (std::size_t file = 0, start = 0; file < fileKeyEnds_.size(); start = fileKeyEnds_[file++])
      filePaths_.push_back(
          std::u16string_view(fileKeys_).substr(start, fileKeyEnds_[file] - start));
    // The batch reached beyond the cursor's stretch: known only up to its start.
    if (!keysAhead_.markStored(pathIndex, filePaths_, fileMarks_)) return batchStart;
    for (std::size_t at = batchStart, file = 0; at < element; ++at)
      stored.push_back(entries[at].record->isDirectory() ? 0 : fileMarks_[file++]);
  }
  return count;
}

bool StoredListMerge::endRun() {
  while (look() == ListReader::Status::kLine) {
    reportStoredLineMissing();
    writer_.markProgressStart();
    reader_.consume();
  }
  return !failed_;
}

}  // namespace Tallyroot
