#include "actions/list_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "actions/checksum_field.h"
#include "base/case_folding.h"
#include "base/format.h"

namespace Tallyroot {

namespace {

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The digits of a path index at the start of `text`: returns how many there are, and sets
// `index` to their value, or to kMaxPathIndex + 1 for a value beyond kMaxPathIndex.
std::size_t takePathIndex(std::u16string_view text, std::uint64_t& index) {
  index = 0;
  std::size_t i = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (index <= kMaxPathIndex) index = index * 10 + (text[i] - u'0');
  }
  if (index > kMaxPathIndex) index = kMaxPathIndex + 1;
  return i;
}

}  // namespace

void appendFolderEnding(std::u16string& line) {
  line.append(u"||\r\n");
}

void appendFileEnding(std::u16string& line, ChecksumType checksumType, const ElementRecord& record,
                      const std::uint32_t* checksum) {
  appendFormatted(line, u"|%I64i", {static_cast<std::int64_t>(record.size())});
  appendStoredField(line, checksumType, record, checksum);
  line.append(u"\r\n");
}

bool isFolderLine(std::u16string_view line) {
  return line.find(u"||") != std::u16string_view::npos;
}

bool parseListLine(std::u16string_view line, ListLineParts& parts) {
  // index digits, '*', relative path, '|', rest, CR LF
  const std::size_t length = line.size();
  if (length > kMaxListLineUnits) return false;
  std::uint64_t index = 0;
  const std::size_t i = takePathIndex(line, index);
  if (index > kMaxPathIndex) return false;
  if (i == 0 || i >= length || line[i] != kIndexSeparator) return false;
  const std::size_t bar = line.find(kFieldSeparator, i + 1);
  if (bar == std::u16string_view::npos || bar == i + 1) return false;
  if (length < 2 || line[length - 2] != u'\r') return false;
  parts.length = length;
  parts.star = i;
  parts.bar = bar;
  parts.index = static_cast<std::uint32_t>(index);
  return true;
}

ListLineText splitListLine(std::u16string_view line) {
  while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.remove_suffix(1);
  ListLineText text;
  const std::size_t star = line.find(kIndexSeparator);
  const std::size_t bar = line.find(kFieldSeparator);
  if (bar == std::u16string_view::npos) return text;
  text.hasKeyEnd = true;
  const std::size_t pathStart = star == std::u16string_view::npos ? 0 : star + 1;
  text.path = line.substr(pathStart, bar - pathStart);
  const std::u16string_view rest = line.substr(bar + 1);
  const std::size_t lengthEnd = rest.find(kFieldSeparator);
  text.folder = lengthEnd == 0;
  text.length = rest.substr(0, lengthEnd);
  text.hasField = lengthEnd != std::u16string_view::npos;
  if (text.hasField) text.field = rest.substr(lengthEnd + 1);
  return text;
}

ListKey splitListKey(std::u16string_view key) {
  ListKey parts;
  const std::size_t i = takePathIndex(key, parts.index);
  parts.path = key.substr(i < key.size() ? i + 1 : i);
  return parts;
}

ListLineScan::ListLineScan(std::u16string_view text, bool listStart) : text_(text) {
  // A byte-order mark is not ours, but it is harmless: it is skipped.
  if (listStart && !text.empty() && text[0] == kByteOrderMark) position_ = 1;
  lineStart_ = position_;
}

ListLineScan::Step ListLineScan::next() {
  lineStart_ = position_;
  const std::u16string_view rest = text_.substr(position_);
  const std::size_t lineFeed = rest.find(u'\n');
  if (lineFeed == std::u16string_view::npos)
    return rest.size() >= kMaxListLineUnits ? Step::kTooLong : Step::kIncomplete;
  if (!parseListLine(rest.substr(0, lineFeed + 1), parts_)) return Step::kNotOurs;
  position_ += parts_.length;
  return Step::kLine;
}

ListKey ListLineScan::key() const {
  return {parts_.index, text_.substr(lineStart_ + parts_.star + 1, parts_.bar - parts_.star - 1)};
}

std::size_t SplitUnitCarry::putBack(unsigned char* bytes) {
  if (!waiting_) return 0;
  bytes[0] = byte_;
  waiting_ = false;
  return 1;
}

std::size_t SplitUnitCarry::takeUnits(const unsigned char* bytes, std::size_t total) {
  if (total % 2 != 0) {
    byte_ = bytes[total - 1];
    waiting_ = true;
  }
  return total / 2;
}

namespace {

// The levels of a relative path, one at a time: the names between the backslashes. An empty
// path has no level at all, so that every path maps to one sequence of names.
class Levels {
 public:
  explicit Levels(std::u16string_view path) : path_(path), done_(path.empty()) {}
  bool done() const { return done_; }
  std::u16string_view next() {
    const std::size_t separator = path_.find(kLevelSeparator, at_);
    const std::size_t end = separator == std::u16string_view::npos ? path_.size() : separator;
    const std::u16string_view name = path_.substr(at_, end - at_);
    if (separator == std::u16string_view::npos) {
      done_ = true;
    } else {
      at_ = separator + 1;
    }
    return name;
  }

 private:
  std::u16string_view path_;
  std::size_t at_ = 0;
  bool done_;
};

// The index of the first unit in which two texts differ, or the shorter one's length. Four
// units are compared at a time: the keys of a folder's files share long paths.
std::size_t firstDifference(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t at = 0;
  for (; at + 4 <= common; at += 4) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + at, sizeof x);
    std::memcpy(&y, b.data() + at, sizeof y);
    if (x != y) break;
  }
  while (at < common && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

KeyOrder compareKeys(std::u16string_view current, std::u16string_view stored) {
  return compareKeys(splitListKey(current), splitListKey(stored));
}

KeyOrder compareKeys(const ListKey& current, const ListKey& stored) {
  if (current.index != stored.index) {
    return current.index < stored.index ? KeyOrder::kCurrentFirst : KeyOrder::kStoredFirst;
  }
  // Keys met in a comparison are mostly equal, or share their folders: the whole levels both
  // begin with are equal names and order nothing, so the comparison starts at the level of
  // the first unit that differs.
  const std::size_t differs = firstDifference(current.path, stored.path);
  if (differs == current.path.size() && differs == stored.path.size()) return KeyOrder::kSame;
  const std::size_t separator =
      differs == 0 ? std::u16string_view::npos : current.path.rfind(kLevelSeparator, differs - 1);
  const std::size_t level = separator == std::u16string_view::npos ? 0 : separator + 1;
  // Level by level, names in the walk's own order: folded first, code units between names
  // that fold alike. A path that ends first is a folder whose contents follow it.
  Levels currentLevels(current.path.substr(level)), storedLevels(stored.path.substr(level));
  for (;;) {
    if (currentLevels.done() || storedLevels.done()) {
      if (currentLevels.done() && storedLevels.done()) return KeyOrder::kSame;
      return currentLevels.done() ? KeyOrder::kCurrentFirst : KeyOrder::kStoredFirst;
    }
    const int order = compareNames(currentLevels.next(), storedLevels.next());
    if (order != 0) return order < 0 ? KeyOrder::kCurrentFirst : KeyOrder::kStoredFirst;
  }
}

bool differInLastNameCaseOnly(std::u16string_view current, std::u16string_view stored) {
  if (current == stored) return false;
  const std::size_t currentLast = current.find_last_of(u"*\\");
  const std::size_t storedLast = stored.find_last_of(u"*\\");
  if (currentLast == std::u16string_view::npos || currentLast != storedLast) return false;
  if (current.substr(0, currentLast) != stored.substr(0, storedLast)) return false;
  return compareFolded(current.substr(currentLast + 1), stored.substr(storedLast + 1)) == 0;
}

}  // namespace Tallyroot
