// Reads a stored checksum list one line at a time through a window that only moves forward:
// every byte of the list is read once, and memory stays the same whatever the list's size.
// A line is looked at, then either consumed or left for the next look. Anything that is not
// a list this program wrote is refused instead of being misread: lines that are not ours, and
// lines out of the walk's order (a key that does not sort after the one before it, as lines
// swapped or repeated by hand), which a merge would report as missing and new elements. The
// order is checked one line ahead: the look at a line refuses the list when the next line
// does not sort after it, so that the merge never acts on a line of a pair out of order and
// any two lines swapped, or a line repeated, are refused before a result comes of them. Only
// a line moved back by more than one place is met too late for the elements it passed: the
// merge has taken its element for new by then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "actions/list_line.h"
#include "base/element_record.h"
#include "platform/error_codes.h"
#include "platform/file.h"

namespace Tallyroot {

class ListReader {
 public:
  enum class Status { kLine, kEnd, kInvalid };

  // The window holds four of the longest lines; keysAhead() reaches three of them.
  static constexpr std::size_t kWindowUnits = 4 * kMaxListLineUnits;
  static constexpr std::size_t kAheadUnits = kWindowUnits - kMaxListLineUnits;

  explicit ListReader(platform::File* file);

  // Makes the next stored line current (the same one again while it is not consumed).
  // Reads on until the line after it is in the window as well, to check their order.
  Status look();
  // The current line, with its carriage return and line feed.
  std::u16string_view line() const { return {window_.data() + start_, current_.length}; }
  // The key: the line up to its first '|'.
  std::u16string_view key() const { return {window_.data() + start_, current_.bar}; }
  // The relative path: between the first '*' and the first '|'.
  std::u16string_view relativePath() const {
    return {window_.data() + start_ + current_.star + 1, current_.bar - current_.star - 1};
  }
  std::uint32_t pathIndex() const { return current_.index; }
  // The key as the line's parse took it apart.
  ListKey parsedKey() const { return {current_.index, relativePath()}; }
  void consume();

  // The keys of the complete lines from the current one on (from the next line to be looked
  // at while none is current), taken apart as parsedKey() takes the current line's, up to the
  // first line that ends more than kAheadUnits after the current line's start: a look further
  // into the list whose reach depends on nothing but the list, however its reads were split.
  // The window is topped up first when it holds less than that (what is left moves to its
  // start, reads fill it behind), so on a file a top-up moves at most kAheadUnits and comes
  // only after a longest line's worth was consumed since the last one. The keys stop early
  // at the end of the list and before a line that is not ours (the look that reaches it
  // refuses the list). Consumes nothing: later looks and consumes give exactly what they
  // would have given, and a read that fails here fails the next look that needs more of the
  // list, just as if that look had made the read itself. The current line stays current, but
  // views of it taken before move; the keys' paths are views into the window, valid until
  // the next look or keysAhead().
  void keysAhead(std::vector<ListKey>& keys);
  // Why the list was refused: kErrorInvalidData, or the read error.
  platform::ErrorCode error() const { return error_; }
  // When the list was refused for a line out of order: that line's number, counted from 1;
  // 0 otherwise.
  std::uint64_t outOfOrderLine() const { return outOfOrderLine_; }
  // When the list was refused for its contents (kErrorInvalidData): the number of the line
  // that is not ours, out of order, or unfinished, counted from 1; 0 otherwise.
  std::uint64_t refusedLine() const { return refusedLine_; }
  // How many bytes of the list were read so far, a window ahead of the lines consumed.
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  bool fill();
  // False when the line after the current one is ours but its key does not sort after the
  // current key.
  bool nextLineInOrder();
  // Makes the line at the window's start, taken apart as `parts`, the current one.
  Status acceptLine(const ListLineParts& parts);
  Status refuse(platform::ErrorCode error);

  platform::File* file_;
  std::vector<char16_t> window_;
  // A list on disk is read at offsets of the reader's own, so that another cursor may read
  // the same file ahead of it; a pipe is read as it comes.
  const bool positional_;
  std::uint64_t fileOffset_ = 0;
  std::size_t start_ = 0;     // first unit of the current line
  std::size_t unitsEnd_ = 0;  // units available in the window
  SplitUnitCarry carry_;
  bool endOfFile_ = false;
  bool readFailed_ = false;  // a read failed: no further read is made, error_ says why
  bool atStart_ = true;
  bool looked_ = false;
  Status lastStatus_ = Status::kEnd;
  ListLineParts current_;
  // The line after the current one, taken apart by the order check, while that is still to
  // be looked at.
  ListLineParts nextParts_;
  bool nextParsed_ = false;
  std::uint64_t lineNumber_ = 1;  // the number of the line that is or will be current
  std::uint64_t outOfOrderLine_ = 0;
  std::uint64_t refusedLine_ = 0;
  std::uint64_t bytesRead_ = 0;
  platform::ErrorCode error_ = platform::kErrorSuccess;
};

}  // namespace Tallyroot
