#include "actions/list_line.h"

#include "actions/format.h"
#include "walk/case_folding.h"

namespace Tallyroot {

void appendFolderEnding(std::u16string& line) {
  line.append(u"||\r\n");
}

void appendFileEnding(std::u16string& line, char16_t checksumType, const ElementRecord& record,
                      const std::uint32_t* checksum) {
  const std::int64_t length = static_cast<std::int64_t>(record.size());
  switch (checksumType) {
    case u'c':
      appendFormatted(line, u"|%I64i|%08x\r\n", {length, checksum[0]});
      break;
    case u'm':
      appendFormatted(line, u"|%I64i|%08x %08x %08x %08x\r\n",
                      {length, checksum[0], checksum[1], checksum[2], checksum[3]});
      break;
    case u's':
      appendFormatted(line, u"|%I64i|%08x%08x%08x%08x%08x%08x%08x%08x\r\n",
                      {length, checksum[0], checksum[1], checksum[2], checksum[3], checksum[4],
                       checksum[5], checksum[6], checksum[7]});
      break;
    case u'd':
      appendFormatted(line, u"|%I64i|%I64x,%I64x\r\n",
                      {length, record.ftCreationTime.ticks(), record.ftLastWriteTime.ticks()});
      break;
    default:
      appendFormatted(line, u"|%I64i\r\n", {length});
      break;
  }
}

bool isFolderLine(std::u16string_view line) {
  return line.find(u"||") != std::u16string_view::npos;
}

namespace {

// Splits "index*path" into its numeric index and its path; keys come from the program's own
// lines, whose index is always plain decimal digits.
void splitKey(std::u16string_view key, std::uint64_t& index, std::u16string_view& path) {
  index = 0;
  std::size_t i = 0;
  for (; i < key.size() && key[i] >= u'0' && key[i] <= u'9'; ++i) {
    if (index < 0xFFFFFFFFFFull) index = index * 10 + (key[i] - u'0');
  }
  path = key.substr(i < key.size() ? i + 1 : i);
}

}  // namespace

KeyOrder compareKeys(std::u16string_view current, std::u16string_view stored) {
  std::uint64_t currentIndex, storedIndex;
  std::u16string_view currentPath, storedPath;
  splitKey(current, currentIndex, currentPath);
  splitKey(stored, storedIndex, storedPath);
  if (currentIndex != storedIndex) {
    return currentIndex < storedIndex ? KeyOrder::kCurrentFirst : KeyOrder::kStoredFirst;
  }
  const char16_t* fold = caseFoldingTable();
  const std::size_t common =
      currentPath.size() < storedPath.size() ? currentPath.size() : storedPath.size();
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t k = currentPath[i];
    const char16_t s = storedPath[i];
    const char16_t foldedK = fold[k];
    const char16_t foldedS = fold[s];
    if (foldedK == foldedS) continue;
    if (k == u'\\') return KeyOrder::kCurrentFirst;
    if (s == u'\\') return KeyOrder::kStoredFirst;
    return foldedK < foldedS ? KeyOrder::kCurrentFirst : KeyOrder::kStoredFirst;
  }
  if (currentPath.size() == storedPath.size()) return KeyOrder::kSame;
  // The shorter one ends first: its terminator is below every character.
  return currentPath.size() < storedPath.size() ? KeyOrder::kCurrentFirst : KeyOrder::kStoredFirst;
}

}  // namespace Tallyroot
