// The merge of the walk with a stored list, shared by the comparing actions. Both sequences
// come in the same order, so one pass decides for every element: a stored line that sorts
// before the current element is missing, an element that sorts before the next stored line
// is new, and an element and a line with the same key are compared in full.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actions/list_line.h"
#include "actions/list_reader.h"
#include "actions/output_writer.h"
#include "actions/stored_key_cursor.h"
#include "base/checksum_type.h"
#include "base/element_record.h"

namespace Tallyroot {

class ExcludeSet;

class StoredListMerge {
 public:
  enum class Seek { kFound, kNew, kStop };

  // `listPath` is the stored list's name as the user gave it.
  StoredListMerge(OutputWriter& writer, platform::File* compareHandle,
                  std::u16string listPath = {});

  // Shows the element's progress text, reports every stored line before `key` as missing and
  // finds the element's own line (kFound) or reports the element as new.
  // `laterSiblings` are the entries the walk visits after this element in the same folder.
  // kStop when the stored list turned out unreadable (already reported).
  // `nameUnits`: the length of the element's own name, the end of its key.
  Seek seek(std::u16string_view root, std::uint32_t pathIndex, std::u16string_view fullPath,
            std::u16string_view key, std::size_t nameUnits,
            std::span<const ElementEntry> laterSiblings);
  // Compares the element's full line with the stored line the last seek found; reports a
  // difference.
  void compareLines(std::u16string_view root, std::u16string_view fullPath,
                    std::u16string_view currentLine);
  // Reports the stored lines of the folder argument `pathIndex` that its complete walk did
  // not meet.
  bool endPath(std::u16string_view root, std::uint32_t pathIndex);
  // Reports every stored line that nothing reached. False when the list was unreadable.
  bool endRun();
  // For the elements of a listed folder of path argument `pathIndex` from `from` on, in walk
  // order: 1 for a file that has a stored line, 0 for a folder or a file that has none, as
  // far as a bounded look ahead sees. Answers up to which element that is known; `stored`
  // holds the marks from `from` up to there. Reports nothing. `folder`: the folder's path
  // below the root.
  std::size_t markStoredFiles(std::uint32_t pathIndex, std::u16string_view folder,
                              const ElementEntry* entries, std::size_t count, std::size_t from,
                              std::vector<std::uint8_t>& stored);
  // Stored lines that these patterns match (or lie in a folder they match) are passed over
  // silently: the walk left their elements out, so they are not missing.
  // The same for files of folders listed ahead of the walk, given by their relative paths in
  // list form in the walk's order; any thread.
  void markStoredAhead(std::uint32_t pathIndex, const std::vector<std::u16string_view>& paths,
                       std::vector<std::uint8_t>& stored) {
    keysAhead_.markStored(pathIndex, paths, stored);
  }
  // Whether markStoredAhead can tell anything (the list is a file, not a pipe).
  bool marksAhead() const { return keysAhead_.usable(); }
  void setExcludes(const ExcludeSet* excludes) { excludes_ = excludes; }
  // How many bytes of the stored list were read so far.
  std::uint64_t listBytesRead() const { return reader_.bytesRead(); }
  // The run's checksum type: a list whose file lines carry another type's field is refused
  // once, naming both types, instead of every file being reported as modified.
  void expectChecksumType(ChecksumType type) { runType_ = type; }

 private:
  ListReader::Status look();
  std::size_t markWithCursor(std::uint32_t pathIndex, std::u16string_view folder,
                             const ElementEntry* entries, std::size_t count, std::size_t from,
                             std::vector<std::uint8_t>& stored);
  // Reports the current stored line as missing, unless the excludes left it out of the walk.
  void reportStoredLineMissing();
  void rememberRoot(std::u16string_view root, std::uint32_t pathIndex);
  // A stored folder found renamed in letter case, whose stored contents may still come.
  struct CaseRename {
    std::uint64_t index = 0;
    std::u16string storedPath;   // its relative path in the list
    std::u16string currentPath;  // its relative path in the current tree
  };
  static bool liesBelow(const ListKey& stored, const CaseRename& rename);
  // The stored key as the current tree names it: below a folder found renamed in letter case,
  // the stored folder's name is replaced by the current one, and the key returned points into
  // `mappedPath`; any other key is returned as it is.
  ListKey mapStoredKey(const ListKey& stored, std::u16string& mappedPath) const;
  void forgetRenamesLeft(const ListKey& stored);
  // `stored` is the stored line's key, mapped.
  bool isCaseOnlyRename(std::u16string_view key, std::size_t nameUnits, const ListKey& current,
                        const ListKey& stored, KeyOrder order,
                        std::span<const ElementEntry> laterSiblings);

  OutputWriter& writer_;
  ListReader reader_;
  StoredKeyCursor keysAhead_;  // the list's keys ahead of the reader, read by a cursor of its own
  std::u16string listPath_;
  std::u16string_view found_;
  std::vector<std::optional<std::u16string>> roots_;  // the root of every path index met so far
  std::u16string scratch_;
  std::vector<CaseRename> renames_;  // innermost last
  std::u16string storedPath_;        // the stored line's relative path, when renames_ mapped it
  std::u16string storedKey_;         // the stored line's key, mapped, as text
  std::u16string aheadPath_;
  std::u16string siblingKey_;
  std::vector<ListKey> storedAhead_;  // the reader's keys ahead
  std::u16string fileKey_;            // the relative path of a file in list form
  std::u16string fileKeys_;           // the relative paths of a folder's files in list form
  std::vector<std::size_t> fileKeyEnds_;
  std::vector<std::u16string_view> filePaths_;
  std::vector<std::uint8_t> fileMarks_;
  bool failed_ = false;
  const ExcludeSet* excludes_ = nullptr;
  std::optional<ChecksumType> runType_;  // none: not checked
  bool typeChecked_ = false;
  bool typeMismatch_ = false;
};

}  // namespace Tallyroot
