#include "base/glob_pattern.h"

#include <algorithm>

#include "base/case_folding.h"

namespace Tallyroot {
namespace {

// A surrogate pair becomes one code point; a lone surrogate stays what it is.
void appendCodePoints(std::u32string& out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                    (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
}

char32_t foldPoint(char32_t point) {
  return point < 0x10000 ? foldCase(static_cast<char16_t>(point)) : point;
}

// Matches one "[...]" set at the start of `pattern` against `point`; sets `length` to the
// set's length in the pattern. A '[' without its ']' is an ordinary character: `valid` is
// false then. Whether a set is valid, and its length, depend on the pattern alone.
bool matchSet(std::u32string_view pattern, char32_t point, std::size_t& length, bool& valid) {
  std::size_t i = 1;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^')) {
    negated = true;
    ++i;
  }
  const char32_t folded = foldPoint(point);
  bool found = false;
  bool first = true;
  while (i < pattern.size() && (pattern[i] != U']' || first)) {
    first = false;
    char32_t low = pattern[i];
    char32_t high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
      high = pattern[i + 2];
      i += 3;
    } else {
      ++i;
    }
    if ((folded >= foldPoint(low) && folded <= foldPoint(high)) || (point >= low && point <= high))
      found = true;
  }
  if (i >= pattern.size()) {
    valid = false;
    return false;
  }
  valid = true;
  length = i + 1;
  return found != negated && point != U'/';
}

}  // namespace

// Matching moves the set of states reached through the path one unit at a time, so it costs
// the pattern's length times the path's, whatever the pattern; a matcher that backtracks
// tries every way of splitting the path between the stars and takes exponential time on
// patterns like "*a*a*a*a*ab". A state is the offset in the pattern where a step begins (the
// pattern's length: the whole pattern matched). Steps are found again on every pass instead
// of being kept, so that a pattern takes no memory beyond its text and the length of each of
// its sets: an exclude file may hold very many patterns.
GlobPattern::GlobPattern(std::u16string_view pattern) {
  appendCodePoints(text_, pattern);
  // Whether a '[' opens a set, and how long the set is, depends on the pattern alone.
  Cursor cursor;
  while (cursor.at < text_.size()) {
    if (text_[cursor.at] == u'[') {
      std::size_t length = 0;
      bool valid = false;
      matchSet(std::u32string_view(text_).substr(cursor.at), U'a', length, valid);
      setLengths_.push_back(valid ? static_cast<std::uint32_t>(length) : 0);
    }
    nextStep(cursor);
  }
}

GlobPattern::Step GlobPattern::nextStep(Cursor& cursor) const {
  Step step{Kind::kLiteral, cursor.at, cursor.at + 1, false};
  const char32_t p = text_[cursor.at];
  if (p == U'*') {
    if (cursor.at + 1 < text_.size() && text_[cursor.at + 1] == U'*') {
      // "**" and any stars after it: any run across levels. When a '/' follows, "**/" may
      // also stand for no folder at all: the '/' is passed over, but only while the stars
      // took nothing ("x**/y" matches "x/y" and "xy", not "xzy").
      step.kind = Kind::kAnyRun;
      step.end = cursor.at + 2;
      while (step.end < text_.size() && text_[step.end] == U'*') ++step.end;
      step.slashFollows = step.end < text_.size() && text_[step.end] == U'/';
    } else {
      // '*' (a second star would have made it "**"): any run within the current level.
      step.kind = Kind::kLevelRun;
    }
  } else if (p == U'?') {
    step.kind = Kind::kOneInLevel;
  } else if (p == U'[') {
    // Set lengths are known once the constructor has gone through the pattern.
    const std::uint32_t length =
        cursor.set < setLengths_.size() ? setLengths_[cursor.set] : std::uint32_t{0};
    ++cursor.set;
    if (length != 0) {
      step.kind = Kind::kSet;
      step.end = cursor.at + length;
    }
  }
  cursor.at = step.end;
  return step;
}

bool GlobPattern::stepTakes(const Step& step, char32_t point) const {
  switch (step.kind) {
    case Kind::kOneInLevel:
      return point != U'/';
    case Kind::kSet: {
      std::size_t length = 0;
      bool valid = false;
      return matchSet(std::u32string_view(text_).substr(step.begin), point, length, valid);
    }
    case Kind::kLiteral:
      return foldPoint(text_[step.begin]) == foldPoint(point);
    case Kind::kLevelRun:
    case Kind::kAnyRun:
      break;
  }
  return false;
}

void GlobPattern::close(std::vector<std::uint8_t>& states) const {
  // The runs may take nothing: what reaches a run reaches the step after it as well, and
  // "**/" that took nothing also the step after its '/'. Every such move goes forward, so
  // one pass in order settles them all.
  Cursor cursor;
  while (cursor.at < text_.size()) {
    const Step step = nextStep(cursor);
    const std::uint8_t state = states[step.begin];
    if (state == 0 || (step.kind != Kind::kLevelRun && step.kind != Kind::kAnyRun)) continue;
    states[step.end] |= kBefore;
    if (step.slashFollows && (state & kBefore) != 0) states[step.end + 1] |= kBefore;
  }
}

void GlobPattern::start(std::u16string_view path, Scratch& scratch) const {
  const std::size_t size = text_.size() + 1;
  // Each state holds two flags: kBefore (its step comes next) and, for "**", kInside (the
  // stars have taken at least one unit, so their '/' can no longer be passed over).
  scratch.current.assign(size, 0);
  scratch.next.assign(size, 0);
  scratch.current[0] = kBefore;
  close(scratch.current);
  scratch.points.clear();
  appendCodePoints(scratch.points, path);
}

bool GlobPattern::advance(char32_t point, Scratch& scratch) const {
  std::vector<std::uint8_t>& current = scratch.current;
  std::vector<std::uint8_t>& next = scratch.next;
  std::fill(next.begin(), next.end(), 0);
  bool any = false;
  Cursor cursor;
  while (cursor.at < text_.size()) {
    const Step step = nextStep(cursor);
    if (current[step.begin] == 0) continue;
    if (step.kind == Kind::kAnyRun) {
      next[step.begin] |= kInside;
      any = true;
    } else if (step.kind == Kind::kLevelRun) {
      if (point != U'/') {
        next[step.begin] |= kBefore;
        any = true;
      }
    } else if (stepTakes(step, point)) {
      next[step.end] |= kBefore;
      any = true;
    }
  }
  if (!any) return false;
  close(next);
  current.swap(next);
  return true;
}

bool GlobPattern::matches(std::u16string_view path, Scratch& scratch) const {
  start(path, scratch);
  for (const char32_t point : scratch.points) {
    if (!advance(point, scratch)) return false;
  }
  return scratch.current[text_.size()] != 0;
}

GlobPattern::Levels GlobPattern::matchLevels(std::u16string_view path, Scratch& scratch) const {
  Levels levels;
  start(path, scratch);
  for (const char32_t point : scratch.points) {
    // The path up to here names a folder above the element.
    if (point == U'/' && scratch.current[text_.size()] != 0) levels.above = true;
    if (!advance(point, scratch)) return levels;
  }
  levels.whole = scratch.current[text_.size()] != 0;
  // Whatever lies inside the folder begins with a '/': a state left after one may lead on.
  levels.below = advance(U'/', scratch);
  return levels;
}

bool globMatches(std::u16string_view pattern, std::u16string_view path) {
  GlobPattern::Scratch scratch;
  return GlobPattern(pattern).matches(path, scratch);
}

namespace {

// A pattern typed as an argument may reach us the way names do, with the characters that
// Windows forbids in names carried at U+F000 + their code; so do such characters of names.
char16_t typedCharacter(char16_t c) {
  if (c >= 0xF001 && c < 0xF080) {
    const char16_t typed = static_cast<char16_t>(c - 0xF000);
    if (typed < 0x20 || std::u16string_view(u"\\|*?\"<>:").find(typed) != std::u16string_view::npos)
      return typed;
  }
  return c;
}

}  // namespace

void ExcludeSet::addTo(std::vector<Pattern>& patterns, std::u16string_view pattern) {
  if (pattern.empty()) return;
  std::u16string text(pattern);
  // In a pattern the carried characters are the typed ones, the wildcards among them.
  for (char16_t& c : text) {
    c = typedCharacter(c);
    if (c == u'\\') c = u'/';
  }
  bool foldersOnly = false;
  if (text.back() == u'/') {
    foldersOnly = true;
    text.pop_back();
  }
  // "/x" and "./x" hold for the root of the path argument only; so does "a/x". A bare name
  // holds at any level, as in ignore files.
  bool anchored = false;
  for (;;) {
    if (text.starts_with(u"./")) {
      text.erase(0, 2);
    } else if (text.starts_with(u"/")) {
      text.erase(0, 1);
    } else {
      break;
    }
    anchored = true;
  }
  if (text.empty()) return;
  if (!anchored && text.find(u'/') == std::u16string::npos) text.insert(0, u"**/");
  patterns.push_back({GlobPattern(text), foldersOnly, std::u16string(pattern)});
}

void ExcludeSet::add(std::u16string_view pattern) {
  addTo(excludes_, pattern);
}

void ExcludeSet::addInclude(std::u16string_view pattern) {
  addTo(includes_, pattern);
}

std::u16string_view ExcludeSet::prepare(std::u16string_view relativePath) const {
  scratch_.assign(relativePath);
  for (char16_t& c : scratch_) {
    // A '\\' of a POSIX name comes back as itself, which no pattern holds: it is no separator.
    c = c == u'\\' ? u'/' : typedCharacter(c);
  }
  return scratch_;
}

bool ExcludeSet::matchesExclude(std::u16string_view slashPath, bool isFolder) const {
  // Once one pattern matched, only those that never matched are tried, so that each pattern
  // that matches anything is known to.
  bool found = false;
  for (const Pattern& pattern : excludes_) {
    if ((pattern.foldersOnly && !isFolder) || (found && pattern.matched)) continue;
    if (pattern.glob.matches(slashPath, states_)) {
      pattern.matched = true;
      found = true;
    }
  }
  return found;
}

bool ExcludeSet::included(std::u16string_view slashPath, bool isFolder) const {
  bool in = false;
  for (const Pattern& pattern : includes_) {
    if (in && pattern.matched) continue;
    const GlobPattern::Levels levels = pattern.glob.matchLevels(slashPath, states_);
    if ((levels.whole && (isFolder || !pattern.foldersOnly)) || levels.above) {
      pattern.matched = true;
      in = true;
    } else if (isFolder && levels.below) {
      // A folder on the way to what may match: walked, though it matches nothing itself.
      in = true;
    }
  }
  return in;
}

bool ExcludeSet::excludes(std::u16string_view relativePath, bool isFolder) const {
  if (empty()) return false;
  const std::u16string_view path = prepare(relativePath);
  const bool excluded = matchesExclude(path, isFolder);
  const bool outside = !includes_.empty() && !included(path, isFolder);
  return excluded || outside;
}

bool ExcludeSet::excludesWithAncestors(std::u16string_view relativePath, bool isFolder) const {
  if (empty()) return false;
  const std::u16string_view path = prepare(relativePath);
  // Whether a folder above counts for the includes is their own business.
  if (!includes_.empty() && !included(path, isFolder)) return true;
  for (std::size_t slash = path.find(u'/'); slash != std::u16string_view::npos;
       slash = path.find(u'/', slash + 1)) {
    if (matchesExclude(path.substr(0, slash), true)) return true;
  }
  return matchesExclude(path, isFolder);
}

std::vector<std::u16string> ExcludeSet::unmatchedPatterns() const {
  std::vector<std::u16string> unmatched;
  for (const std::vector<Pattern>* patterns : {&includes_, &excludes_}) {
    for (const Pattern& pattern : *patterns) {
      if (!pattern.matched) unmatched.push_back(pattern.given);
    }
  }
  return unmatched;
}

}  // namespace Tallyroot
