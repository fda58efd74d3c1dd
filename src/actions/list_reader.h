// Reads a stored checksum list one line at a time through a window that only moves forward:
// every byte of the list is read once, and memory stays the same whatever the list's size.
// A line is looked at, then either consumed or left for the next look. Anything that is not
// a list this program wrote is refused instead of being misread.
#pragma once

#include <cstdint>
#include <functional>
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

  explicit ListReader(platform::File* file);

  // Makes the next stored line current (the same one again while it is not consumed).
  Status look();
  // The current line, with its carriage return and line feed.
  std::u16string_view line() const { return {window_.data() + start_, lineLength_}; }
  // The key: the line up to its first '|'.
  std::u16string_view key() const { return {window_.data() + start_, keyLength_}; }
  // The relative path: between the first '*' and the first '|'.
  std::u16string_view relativePath() const {
    return {window_.data() + start_ + starPosition_ + 1, keyLength_ - starPosition_ - 1};
  }
  std::uint32_t pathIndex() const { return pathIndex_; }
  // The key as the line's parse took it apart.
  ListKey parsedKey() const { return {pathIndex_, relativePath()}; }
  void consume();

  enum class Ahead { kGoOn, kFound, kStop };
  // Offers the keys of the lines after the current one, in order, to `visit` until it answers
  // kFound or kStop. Reads on only as far as the window holds besides the current line, so
  // memory stays bounded: true when `visit` answered kFound, false when it answered kStop or
  // the lines ran out (the end of the list, a line that is not ours, or a full window).
  // The current line stays current, but the views of it taken before move.
  bool findAhead(const std::function<Ahead(std::u16string_view key)>& visit);

  // The keys of the complete lines ahead, from the current one on, as far as the window holds
  // them after topping it up once: a bounded look further into the list that consumes nothing.
  // The views stay valid until the next look. A read that fails here fails the next look
  // that needs more of the list, just as if that look had made the read itself.
  void keysAhead(std::vector<std::u16string_view>& keys);
  // Why the list was refused: kErrorInvalidData, or the read error.
  platform::ErrorCode error() const { return error_; }

 private:
  bool fill();
  bool parseLine(std::size_t lineEnd);
  Status refuse(platform::ErrorCode error);

  platform::File* file_;
  std::vector<char16_t> window_;
  std::size_t start_ = 0;      // first unit of the current line
  std::size_t unitsEnd_ = 0;   // units available in the window
  unsigned char oddByte_ = 0;  // the first half of a unit split by a read
  bool hasOddByte_ = false;
  bool endOfFile_ = false;
  bool readFailed_ = false;  // a read failed: no further read is made, error_ says why
  bool atStart_ = true;
  bool looked_ = false;
  Status lastStatus_ = Status::kEnd;
  std::size_t lineLength_ = 0;
  std::size_t keyLength_ = 0;
  std::size_t starPosition_ = 0;
  std::uint32_t pathIndex_ = 0;
  platform::ErrorCode error_ = platform::kErrorSuccess;
};

}  // namespace Tallyroot
