#include "base/glob_pattern.h"

#include <algorithm>

#include "base/case_folding.h"

namespace Tallyroot {
namespace {

// Matches one "[...]" set at the start of `pattern` against `unit`; sets `length` to the
// set's length in the pattern. A '[' without its ']' is an ordinary character: `valid` is
// false then. Whether a set is valid, and its length, depend on the pattern alone.
bool matchSet(std::u16string_view pattern, char16_t unit, std::size_t& length, bool& valid) {
  std::size_t i = 1;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == u'!' || pattern[i] == u'^')) {
    negated = true;
    ++i;
  }
  const char16_t folded = foldCase(unit);
  bool found = false;
  bool first = true;
  while (i < pattern.size() && (pattern[i] != u']' || first)) {
    first = false;
    char16_t low = pattern[i];
    char16_t high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == u'-' && pattern[i + 2] != u']') {
      high = pattern[i + 2];
      i += 3;
    } else {
      ++i;
    }
    if ((folded >= foldCase(low) && folded <= foldCase(high)) || (unit >= low && unit <= high))
      found = true;
  }
  if (i >= pattern.size()) {
    valid = false;
    return false;
  }
  valid = true;
  length = i + 1;
  return found != negated && unit != u'/';
}

}  // namespace

// Matching moves the set of states reached through the path one unit at a time, so it costs
// the pattern's length times the path's, whatever the pattern; a matcher that backtracks
// tries every way of splitting the path between the stars and takes exponential time on
// patterns like "*a*a*a*a*ab". A state is the offset in the pattern where a step begins (the
// pattern's length: the whole pattern matched). Steps are found again on every pass instead
// of being kept, so that a pattern takes no memory beyond its text and the length of each of
// its sets: an exclude file may hold very many patterns.
GlobPattern::GlobPattern(std::u16string_view pattern) : text_(pattern) {
  // Whether a '[' opens a set, and how long the set is, depends on the pattern alone.
  Cursor cursor;
  while (cursor.at < text_.size()) {
    if (text_[cursor.at] == u'[') {
      std::size_t length = 0;
      bool valid = false;
      matchSet(std::u16string_view(text_).substr(cursor.at), u'a', length, valid);
      setLengths_.push_back(valid ? static_cast<std::uint32_t>(length) : 0);
    }
    nextStep(cursor);
  }
}

GlobPattern::Step GlobPattern::nextStep(Cursor& cursor) const {
  Step step{Kind::kLiteral, cursor.at, cursor.at + 1, false};
  const char16_t p = text_[cursor.at];
  if (p == u'*') {
    if (cursor.at + 1 < text_.size() && text_[cursor.at + 1] == u'*') {
      // "**" and any stars after it: any run across levels. When a '/' follows, "**/" may
      // also stand for no folder at all: the '/' is passed over, but only while the stars
      // took nothing ("x**/y" matches "x/y" and "xy", not "xzy").
      step.kind = Kind::kAnyRun;
      step.end = cursor.at + 2;
      while (step.end < text_.size() && text_[step.end] == u'*') ++step.end;
      step.slashFollows = step.end < text_.size() && text_[step.end] == u'/';
    } else {
      // '*' (a second star would have made it "**"): any run within the current level.
      step.kind = Kind::kLevelRun;
    }
  } else if (p == u'?') {
    step.kind = Kind::kOneInLevel;
  } else if (p == u'[') {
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

bool GlobPattern::stepTakes(const Step& step, char16_t unit) const {
  switch (step.kind) {
    case Kind::kOneInLevel:
      return unit != u'/';
    case Kind::kSet: {
      std::size_t length = 0;
      bool valid = false;
      return matchSet(std::u16string_view(text_).substr(step.begin), unit, length, valid);
    }
    case Kind::kLiteral:
      return foldCase(text_[step.begin]) == foldCase(unit);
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

bool GlobPattern::matches(std::u16string_view path, Scratch& scratch) const {
  const std::size_t size = text_.size() + 1;
  // Each state holds two flags: kBefore (its step comes next) and, for "**", kInside (the
  // stars have taken at least one unit, so their '/' can no longer be passed over).
  std::vector<std::uint8_t>& current = scratch.current;
  std::vector<std::uint8_t>& next = scratch.next;
  current.assign(size, 0);
  next.assign(size, 0);
  current[0] = kBefore;
  close(current);
  for (const char16_t unit : path) {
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
        if (unit != u'/') {
          next[step.begin] |= kBefore;
          any = true;
        }
      } else if (stepTakes(step, unit)) {
        next[step.end] |= kBefore;
        any = true;
      }
    }
    if (!any) return false;
    close(next);
    current.swap(next);
  }
  return current[text_.size()] != 0;
}

bool globMatches(std::u16string_view pattern, std::u16string_view path) {
  GlobPattern::Scratch scratch;
  return GlobPattern(pattern).matches(path, scratch);
}

void ExcludeSet::add(std::u16string_view pattern) {
  if (pattern.empty()) return;
  std::u16string text(pattern);
  bool foldersOnly = false;
  for (char16_t& c : text) {
    // A pattern typed as an argument may reach us the way names do, with the characters that
    // Windows forbids in names carried at U+F000 + their code; in a pattern they are the
    // typed characters, the wildcards among them.
    if (c >= 0xF001 && c < 0xF080) {
      const char16_t typed = static_cast<char16_t>(c - 0xF000);
      if (typed < 0x20 ||
          std::u16string_view(u"\\|*?\"<>:").find(typed) != std::u16string_view::npos)
        c = typed;
    }
    if (c == u'\\') c = u'/';
  }
  if (text.back() == u'/') {
    foldersOnly = true;
    text.pop_back();
  }
  if (!text.empty()) patterns_.push_back({GlobPattern(text), foldersOnly});
}

bool ExcludeSet::matches(std::u16string_view slashPath, bool isFolder) const {
  for (const Pattern& pattern : patterns_) {
    if (pattern.foldersOnly && !isFolder) continue;
    if (pattern.glob.matches(slashPath, states_)) return true;
  }
  return false;
}

bool ExcludeSet::excludes(std::u16string_view relativePath, bool isFolder) const {
  if (patterns_.empty()) return false;
  scratch_.assign(relativePath);
  for (char16_t& c : scratch_) {
    if (c == u'\\') c = u'/';
  }
  return matches(scratch_, isFolder);
}

bool ExcludeSet::excludesWithAncestors(std::u16string_view relativePath, bool isFolder) const {
  if (patterns_.empty()) return false;
  scratch_.assign(relativePath);
  for (char16_t& c : scratch_) {
    if (c == u'\\') c = u'/';
  }
  const std::u16string_view path(scratch_);
  for (std::size_t slash = path.find(u'/'); slash != std::u16string_view::npos;
       slash = path.find(u'/', slash + 1)) {
    if (matches(path.substr(0, slash), true)) return true;
  }
  return matches(path, isFolder);
}

}  // namespace Tallyroot
