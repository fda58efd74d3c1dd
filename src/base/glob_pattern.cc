#include "base/glob_pattern.h"

#include "base/case_folding.h"

namespace Tallyroot {
namespace {

// Matches one "[...]" set at the start of `pattern` against `unit`; sets `length` to the
// set's length in the pattern. A '[' without its ']' is an ordinary character.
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

bool matchFrom(std::u16string_view pattern, std::u16string_view path) {
  while (!pattern.empty()) {
    const char16_t p = pattern[0];
    if (p == u'*') {
      if (pattern.size() >= 2 && pattern[1] == u'*') {
        // "**": any run across levels; "**/" may also stand for no folder at all.
        std::u16string_view rest = pattern.substr(2);
        while (!rest.empty() && rest[0] == u'*') rest.remove_prefix(1);
        if (!rest.empty() && rest[0] == u'/' && matchFrom(rest.substr(1), path)) return true;
        for (std::size_t k = 0; k <= path.size(); ++k) {
          if (matchFrom(rest, path.substr(k))) return true;
        }
        return false;
      }
      // '*': any run within the current level.
      const std::u16string_view rest = pattern.substr(1);
      for (std::size_t k = 0; k <= path.size(); ++k) {
        if (matchFrom(rest, path.substr(k))) return true;
        if (k < path.size() && path[k] == u'/') return false;
      }
      return false;
    }
    if (path.empty()) return false;
    if (p == u'?') {
      if (path[0] == u'/') return false;
      pattern.remove_prefix(1);
      path.remove_prefix(1);
      continue;
    }
    if (p == u'[') {
      std::size_t length = 0;
      bool valid = false;
      const bool inSet = matchSet(pattern, path[0], length, valid);
      if (valid) {
        if (!inSet) return false;
        pattern.remove_prefix(length);
        path.remove_prefix(1);
        continue;
      }
    }
    if (foldCase(p) != foldCase(path[0])) return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
  }
  return path.empty();
}

void appendUtf8Decoded(std::u16string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    char32_t c = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      c = lead;
    } else {
      const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      if (expected != 0 && i + expected <= bytes.size()) {
        char32_t value = lead & (0x7F >> expected);
        bool ok = true;
        for (std::size_t k = 1; k < expected; ++k) {
          const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
          if ((next & 0xC0) != 0x80) ok = false;
          value = (value << 6) | (next & 0x3F);
        }
        if (ok && value <= 0x10FFFF) {
          c = value;
          length = expected;
        }
      }
    }
    i += length;
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
}

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == 0xFEFF;
}

}  // namespace

bool globMatches(std::u16string_view pattern, std::u16string_view path) {
  return matchFrom(pattern, path);
}

void ExcludeSet::add(std::u16string_view pattern) {
  if (pattern.empty()) return;
  Pattern entry{std::u16string(pattern), false};
  for (char16_t& c : entry.text) {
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
  if (entry.text.back() == u'/') {
    entry.foldersOnly = true;
    entry.text.pop_back();
  }
  if (!entry.text.empty()) patterns_.push_back(std::move(entry));
}

bool ExcludeSet::matches(std::u16string_view slashPath, bool isFolder) const {
  for (const Pattern& pattern : patterns_) {
    if (pattern.foldersOnly && !isFolder) continue;
    if (globMatches(pattern.text, slashPath)) return true;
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

std::vector<std::u16string> excludePatternsFromText(std::string_view utf8) {
  std::u16string text;
  appendUtf8Decoded(text, utf8);
  std::vector<std::u16string> patterns;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line(text.data() + start, end - start);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    if (!line.empty() && line.front() != u'#') patterns.emplace_back(line);
    start = end + 1;
  }
  return patterns;
}

}  // namespace Tallyroot
