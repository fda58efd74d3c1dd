// Glob patterns that leave elements out of a walk (-exclude, -excludefrom), matched against an
// element's path relative to its path argument, with '/' between the levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tallyroot {

// True when `path` matches `pattern` as a whole. '*' matches any run of characters within one
// level, '?' one character other than '/', "[...]" one character of a set ("[a-z]" ranges,
// "[!...]" or "[^...]" for the complement), and "**" any run of characters across levels
// ("**/" also none at all, so "**/x" matches x at every level). Letter case is folded as the
// walk's name order folds it. A pure function: the pattern's trailing '/' (folders only) is
// the caller's business.
// Takes time proportional to the pattern's length times the path's, whatever the pattern.
bool globMatches(std::u16string_view pattern, std::u16string_view path);

// One pattern, to be matched against many paths as globMatches matches.
class GlobPattern {
 public:
  // The working space of a match, kept between matches so that they allocate nothing; one
  // for each thread.
  struct Scratch {
    std::vector<std::uint8_t> current;
    std::vector<std::uint8_t> next;
  };

  explicit GlobPattern(std::u16string_view pattern);
  bool matches(std::u16string_view path, Scratch& scratch) const;

 private:
  enum class Kind : std::uint8_t { kLiteral, kOneInLevel, kSet, kLevelRun, kAnyRun };
  struct Step {
    Kind kind;
    std::size_t begin;  // where the step's text begins in the pattern
    std::size_t end;    // where the next step begins
    bool slashFollows;  // kAnyRun: a '/' step comes next, which "**/" may pass over
  };
  // Where the next step begins, and how many '[' steps came before it.
  struct Cursor {
    std::size_t at = 0;
    std::size_t set = 0;
  };
  // The flags of a state: its step comes next; a "**" has taken units already.
  static constexpr std::uint8_t kBefore = 1;
  static constexpr std::uint8_t kInside = 2;

  Step nextStep(Cursor& cursor) const;
  bool stepTakes(const Step& step, char16_t unit) const;
  // Adds the states that runs taking nothing reach from those in `states`.
  void close(std::vector<std::uint8_t>& states) const;

  std::u16string text_;
  // For every '[' step in order, the length of its set; 0 for a '[' without its ']'.
  std::vector<std::uint32_t> setLengths_;
};

// The exclude patterns of a run. Matching uses working space of its own: one set serves one
// thread (a copy serves another).
class ExcludeSet {
 public:
  // Adds one pattern; a pattern that ends in '/' matches folders only. Empty patterns match
  // nothing.
  void add(std::u16string_view pattern);
  bool empty() const { return patterns_.empty(); }

  // True when an element with this relative path ('/' or '\' between levels) is excluded.
  bool excludes(std::u16string_view relativePath, bool isFolder) const;
  // True when the element or one of the folders above it is excluded: for stored lines, whose
  // elements an excluded folder hides from the walk.
  bool excludesWithAncestors(std::u16string_view relativePath, bool isFolder) const;

 private:
  struct Pattern {
    GlobPattern glob;
    bool foldersOnly;
  };
  bool matches(std::u16string_view slashPath, bool isFolder) const;

  std::vector<Pattern> patterns_;
  mutable std::u16string scratch_;
  mutable GlobPattern::Scratch states_;
};

}  // namespace Tallyroot
