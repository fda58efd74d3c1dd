// Glob patterns that leave elements out of a walk (-exclude, -excludefrom), matched against an
// element's path relative to its path argument, with '/' between the levels.
#pragma once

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
bool globMatches(std::u16string_view pattern, std::u16string_view path);

// The exclude patterns of a run.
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
    std::u16string text;
    bool foldersOnly;
  };
  bool matches(std::u16string_view slashPath, bool isFolder) const;

  std::vector<Pattern> patterns_;
  mutable std::u16string scratch_;
};

// The patterns of an exclude file: UTF-8 text, one pattern a line; blank lines and lines whose
// first non-blank character is '#' are skipped, and blanks around a pattern are dropped.
std::vector<std::u16string> excludePatternsFromText(std::string_view utf8);

}  // namespace Tallyroot
