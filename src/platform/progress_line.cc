/*
 * Fits a progress line into a console width by measuring each code point in cells. When the line
 * is too wide, it keeps as many whole characters from the start and from the end as fit around a
 * three-dot ellipsis. splitGlyphs turns the UTF-16 text into code points, each with its start, its
 * length in code units and its width; a valid surrogate pair is joined into one, and a lone
 * surrogate stays a one-unit glyph. Cuts fall only between glyphs, so a pair or a wide character
 * is never split.
 */
#include "platform/progress_line.h"

#include <vector>

namespace Tallyroot::platform {
namespace {

struct Glyph {
  std::size_t start;
  std::size_t length;  // code units
  std::size_t cells;
};

std::vector<Glyph> splitGlyphs(std::u16string_view line) {
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < line.size();) {
    char32_t c = line[i];
    std::size_t length = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 &&
        line[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (line[i + 1] - 0xDC00);
      length = 2;
    }
    glyphs.push_back({i, length, cellWidth(c)});
    i += length;
  }
  return glyphs;
}

}  // namespace

std::size_t cellWidth(char32_t c) {
  // Only these ranges count as two cells; every other code point, including combining marks and
  // control characters, counts as one.
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
                    (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

std::u16string fitProgressLine(std::u16string_view line, std::size_t columns) {
  // The last column stays free: writing into it makes some terminals wrap at once.
  const std::size_t limit = columns > 1 ? columns - 1 : 0;
  const std::vector<Glyph> glyphs = splitGlyphs(line);
  std::size_t total = 0;
  for (const Glyph& g : glyphs) total += g.cells;
  if (total <= limit) return std::u16string(line);

  static constexpr std::u16string_view kEllipsis = u"...";
  // With columns 3 the limit is 2 and the result is ".."; with columns 0 or 1 it is empty.
  if (limit <= kEllipsis.size()) return std::u16string(kEllipsis.substr(0, limit));
  const std::size_t room = limit - kEllipsis.size();
  // Any odd cell goes to the tail: a limit of 20 leaves 17, which gives 8 cells for the head and 9
  // for the tail.
  const std::size_t headRoom = room / 2;
  const std::size_t tailRoom = room - headRoom;

  std::size_t head = 0, headCells = 0;
  // Stops at the first glyph that would overflow, so a wide character there may leave one cell
  // unused.
  while (head < glyphs.size() && headCells + glyphs[head].cells <= headRoom)
    headCells += glyphs[head++].cells;
  std::size_t tail = glyphs.size(), tailCells = 0;
  // tail > head keeps the end part from reaching back over glyphs already kept at the start.
  while (tail > head && tailCells + glyphs[tail - 1].cells <= tailRoom)
    tailCells += glyphs[--tail].cells;

  std::u16string fitted(line.substr(0, head < glyphs.size() ? glyphs[head].start : line.size()));
  fitted += kEllipsis;
  if (tail < glyphs.size()) fitted += line.substr(glyphs[tail].start);
  return fitted;
}

}  // namespace Tallyroot::platform
