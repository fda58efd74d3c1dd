#include "actions/list_line.h"

#include "base/case_folding.h"
#include "base/format.h"

namespace Tallyroot {

void appendFolderEnding(std::u16string& line) {
  line.append(u"||\r\n");
}

void appendFileEnding(std::u16string& line, ChecksumType checksumType, const ElementRecord& record,
                      const std::uint32_t* checksum) {
  const std::int64_t length = static_cast<std::int64_t>(record.size());
  switch (checksumType) {
    case ChecksumType::kCrc:
      appendFormatted(line, u"|%I64i|%08x\r\n", {length, checksum[0]});
      break;
    case ChecksumType::kMd5:
      appendFormatted(line, u"|%I64i|%08x %08x %08x %08x\r\n",
                      {length, checksum[0], checksum[1], checksum[2], checksum[3]});
      break;
    case ChecksumType::kSha256:
      appendFormatted(line, u"|%I64i|%08x%08x%08x%08x%08x%08x%08x%08x\r\n",
                      {length, checksum[0], checksum[1], checksum[2], checksum[3], checksum[4],
                       checksum[5], checksum[6], checksum[7]});
      break;
    case ChecksumType::kDate:
      appendFormatted(line, u"|%I64i|%I64x,%I64x\r\n",
                      {length, record.ftCreationTime.ticks(), record.ftLastWriteTime.ticks()});
      break;
    case ChecksumType::kNone:
      appendFormatted(line, u"|%I64i\r\n", {length});
      break;
  }
}

bool isFolderLine(std::u16string_view line) {
  return line.find(u"||") != std::u16string_view::npos;
}

ListKey splitListKey(std::u16string_view key) {
  ListKey parts;
  std::size_t i = 0;
  for (; i < key.size() && key[i] >= u'0' && key[i] <= u'9'; ++i) {
    if (parts.index < 0xFFFFFFFFFFull) parts.index = parts.index * 10 + (key[i] - u'0');
  }
  parts.path = key.substr(i < key.size() ? i + 1 : i);
  return parts;
}

namespace {

// The levels of a relative path, one at a time: the names between the backslashes. An empty
// path has no level at all, so that every path maps to one sequence of names.
class Levels {
 public:
  explicit Levels(std::u16string_view path) : path_(path), done_(path.empty()) {}
  bool done() const { return done_; }
  std::u16string_view next() {
    const std::size_t separator = path_.find(u'\\', at_);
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

}  // namespace

KeyOrder compareKeys(std::u16string_view current, std::u16string_view stored) {
  return compareKeys(splitListKey(current), splitListKey(stored));
}

KeyOrder compareKeys(const ListKey& current, const ListKey& stored) {
  if (current.index != stored.index) {
    return current.index < stored.index ? KeyOrder::kCurrentFirst : KeyOrder::kStoredFirst;
  }
  // Level by level, names in the walk's own order: folded first, code units between names
  // that fold alike. A path that ends first is a folder whose contents follow it.
  Levels currentLevels(current.path), storedLevels(stored.path);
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
