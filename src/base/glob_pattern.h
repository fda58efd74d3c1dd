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
// level, '?' one character other than '/' (a character is a code point: a surrogate pair is
// one), "[...]" one character of a set ("[a-z]" ranges,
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
    std::u32string points;
  };
  // How a path and the folders above it meet the pattern.
  struct Levels {
    bool whole = false;  // the path matches
    bool above = false;  // a folder above it matches
    bool below = false;  // a path inside it, taken as a folder, might match
  };

  explicit GlobPattern(std::u16string_view pattern);
  bool matches(std::u16string_view path, Scratch& scratch) const;
  // One pass over the path answers for the path and every folder above it.
  Levels matchLevels(std::u16string_view path, Scratch& scratch) const;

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
  bool stepTakes(const Step& step, char32_t point) const;
  // Adds the states that runs taking nothing reach from those in `states`.
  void close(std::vector<std::uint8_t>& states) const;
  // Sets up the states before the path, and the path's code points.
  void start(std::u16string_view path, Scratch& scratch) const;
  // Moves the states in `scratch.current` over one code point. False when none is left.
  bool advance(char32_t point, Scratch& scratch) const;

  // In code points, so that '?' and a set take a character outside the BMP whole.
  std::u32string text_;
  // For every '[' step in order, the length of its set; 0 for a '[' without its ']'.
  std::vector<std::uint32_t> setLengths_;
};

// The patterns that choose the elements of a run: an element is left out when an exclude
// pattern matches it, or when include patterns are given and none matches it, a folder above
// it, or (for a folder) possibly something inside it. A pattern without a '/' (other than a
// trailing one) matches a name at any level; a leading '/' or "./" anchors it to the root of
// the path argument, as does a '/' inside it. Matching uses working space of its own: one set
// serves one thread (a copy serves another).
class ExcludeSet {
 public:
  // Adds one exclude pattern; a pattern that ends in '/' matches folders only. Empty patterns
  // match nothing.
  void add(std::u16string_view pattern);
  // Adds one include pattern, read as add reads it.
  void addInclude(std::u16string_view pattern);
  bool empty() const { return excludes_.empty() && includes_.empty(); }

  // True when an element with this relative path ('/' or '\' between levels) is left out.
  bool excludes(std::u16string_view relativePath, bool isFolder) const;
  // True when the element or one of the folders above it is left out: for stored lines, whose
  // elements an excluded folder hides from the walk.
  bool excludesWithAncestors(std::u16string_view relativePath, bool isFolder) const;
  // The patterns, as given, that have matched no path asked about so far.
  std::vector<std::u16string> unmatchedPatterns() const;

 private:
  struct Pattern {
    GlobPattern glob;
    bool foldersOnly;
    std::u16string given;
    mutable bool matched = false;
  };
  static void addTo(std::vector<Pattern>& patterns, std::u16string_view pattern);
  // The path with '/' between levels, and the characters that names carry at U+F000 + their
  // code as themselves, as patterns hold them.
  std::u16string_view prepare(std::u16string_view relativePath) const;
  bool matchesExclude(std::u16string_view slashPath, bool isFolder) const;
  bool included(std::u16string_view slashPath, bool isFolder) const;

  std::vector<Pattern> excludes_;
  std::vector<Pattern> includes_;
  mutable std::u16string scratch_;
  mutable GlobPattern::Scratch states_;
};

}  // namespace Tallyroot
