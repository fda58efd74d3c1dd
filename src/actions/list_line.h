// The lines of a checksum list, in one place: their separators and field rules, writing them,
// taking them apart, scanning list text for them, and the order of their keys that matches
// the walk's order.
//
// A list is UTF-16 little-endian text; a byte-order mark at its very start is skipped. Each
// line is the key "index*path" (the path index in decimal digits, '*', the relative path with
// '\' between levels), then '|' and, for a folder, '|'; for a file its length in decimal
// digits and, where its checksum type has a field, '|' and the field (actions/checksum_field.h).
// CR LF ends every line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/checksum_type.h"
#include "base/element_record.h"

namespace Tallyroot {

inline constexpr char16_t kIndexSeparator = u'*';   // between the path index and the path
inline constexpr char16_t kFieldSeparator = u'|';   // ends the key, and the length of a file
inline constexpr char16_t kLevelSeparator = u'\\';  // between the levels of a path
inline constexpr char16_t kTimesSeparator = u',';   // between the two times of a date field
inline constexpr char16_t kByteOrderMark = 0xFEFF;
// The largest path index a list holds: the program counts its path arguments in 32 bits, and
// a line with a larger one is not ours.
inline constexpr std::uint64_t kMaxPathIndex = 0xFFFFFFFFu;

// Appends "||\r\n", the ending of a folder line.
void appendFolderEnding(std::u16string& line);
// Appends the ending of a file line for the checksum type: "|length|field\r\n", or
// "|length\r\n" for a type without a field.
void appendFileEnding(std::u16string& line, ChecksumType checksumType, const ElementRecord& record,
                      const std::uint32_t* checksum);

bool isFolderLine(std::u16string_view line);

// A line of a list checked to be ours, taken apart: where its parts lie, counted from its first
// unit (offsets, so that they hold while the text moves).
struct ListLineParts {
  std::size_t length = 0;  // with CR LF
  std::size_t star = 0;    // the first '*'
  std::size_t bar = 0;     // the first '|', the end of the key
  std::uint32_t index = 0;
};
// Checks and takes apart one line, given up to and with its line feed; false when it is not
// ours: no path index (or one beyond kMaxPathIndex), no path, no CR LF, or longer than any
// line of ours.
bool parseListLine(std::u16string_view line, ListLineParts& parts);

// The parts of a line that was accepted (or that the program made), as views into it; a part
// the line lacks is empty.
struct ListLineText {
  bool hasKeyEnd = false;      // the line holds a '|' at all
  std::u16string_view path;    // between the first '*' (or the start) and the first '|'
  bool folder = false;         // "||"
  std::u16string_view length;  // a file's length, up to the next '|' or the end
  bool hasField = false;       // a '|' follows the length
  std::u16string_view field;   // after it: the checksum field
};
// Takes a line apart, with or without its line end.
ListLineText splitListLine(std::u16string_view line);

enum class KeyOrder { kCurrentFirst, kSame, kStoredFirst };

// A key taken apart once, so that comparing it parses nothing: the path index as a number and
// the relative path ('\' between levels), a view into the key's text.
struct ListKey {
  std::uint64_t index = 0;
  std::u16string_view path;
};

// Finds the lines of a stretch of list text one after another, as every reader of a list
// takes them: past the byte-order mark at the very start of the list, then each line up to
// its line feed, checked by parseListLine.
class ListLineScan {
 public:
  enum class Step {
    kLine,        // a line of ours: parts() and key()
    kNotOurs,     // a complete line that is not ours
    kIncomplete,  // no line feed yet: the line needs more text
    kTooLong,     // no line feed within the longest line of ours
  };
  // `text` starts where a line starts, or where the list starts when `listStart`.
  ListLineScan(std::u16string_view text, bool listStart);
  Step next();
  // Where the line of the last step starts in the text, and its parts from there.
  std::size_t lineStart() const { return lineStart_; }
  const ListLineParts& parts() const { return parts_; }
  // The key of the line of the last step, a view into the text.
  ListKey key() const;
  // Where the text after the lines found starts (past the mark, before any line is found).
  std::size_t position() const { return position_; }

 private:
  std::u16string_view text_;
  std::size_t position_ = 0;
  std::size_t lineStart_ = 0;
  ListLineParts parts_;
};

// The bytes of a list come in reads of any length: a UTF-16 unit that two reads split is
// joined here, its first half waiting for the next read.
class SplitUnitCarry {
 public:
  // Puts the waiting half, if any, at `bytes[0]`; returns the bytes it took (0 or 1), after
  // which the next read goes.
  std::size_t putBack(unsigned char* bytes);
  // `total` bytes stand at `bytes` (the half put back included): returns the whole units among
  // them; an odd last byte waits for the next read.
  std::size_t takeUnits(const unsigned char* bytes, std::size_t total);
  // Whether half a unit waits (at the end of a list, text that is not ours).
  bool waiting() const { return waiting_; }

 private:
  unsigned char byte_ = 0;
  bool waiting_ = false;
};

// Takes "index*path" apart; keys come from the program's own lines, whose index is always
// plain decimal digits. An index beyond kMaxPathIndex is taken as kMaxPathIndex + 1, after
// every index a list may hold.
ListKey splitListKey(std::u16string_view key);

// Orders the current element's key against a stored key in the order the walk visits
// elements: path indexes as numbers, then the relative paths level by level, each pair of
// names compared as the walk sorts a folder (folded to lower case, names that fold alike by
// their code units), a folder before its contents. kSame only for keys that name exactly the
// same element; the order is a strict weak order.
KeyOrder compareKeys(const ListKey& current, const ListKey& stored);
// The same for two keys as text.
KeyOrder compareKeys(std::u16string_view current, std::u16string_view stored);

// True when the two keys lie in the same folder (equal up to their last name) and their last
// names differ only in letter case: the one element may have been renamed that way.
bool differInLastNameCaseOnly(std::u16string_view current, std::u16string_view stored);

}  // namespace Tallyroot
