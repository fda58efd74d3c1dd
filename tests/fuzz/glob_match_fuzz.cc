// The exclude patterns are matched by an automaton that moves through the path once. This
// target checks it against the plainest matcher there is, one that tries every way of
// splitting the path between the wildcards (exponential time, so only on short inputs), for
// every pattern and path the fuzzer makes up, and checks that a pattern kept for many paths
// matches as the free function does, whatever its working space held before.
//
// Input: the pattern's length in units (first byte, up to kMaxPattern), then the pattern's
// units and the path's units (up to kMaxPath), each taken from one byte: most bytes choose
// among the characters that mean something to a pattern and a few letters that fold alike,
// bytes from 0xF0 up take the next two bytes as any code unit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/case_folding.h"
#include "base/glob_pattern.h"
#include "fuzz_input.h"

namespace Tallyroot::fuzz {
namespace {

constexpr std::size_t kMaxPattern = 12;
constexpr std::size_t kMaxPath = 16;

// Patterns and paths are matched by characters, a surrogate pair being one.
std::u32string codePoints(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

char32_t fold(char32_t c) {
  return c < 0x10000 ? foldCase(static_cast<char16_t>(c)) : c;
}

// One "[...]" set at the start of `pattern`, as the patterns define it: `valid` is false when
// the '[' has no ']' (it is then an ordinary character).
bool referenceSet(std::u32string_view pattern, char32_t unit, std::size_t& length, bool& valid) {
  std::size_t i = 1;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^')) {
    negated = true;
    ++i;
  }
  const char32_t folded = fold(unit);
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
    if ((folded >= fold(low) && folded <= fold(high)) || (unit >= low && unit <= high))
      found = true;
  }
  if (i >= pattern.size()) {
    valid = false;
    return false;
  }
  valid = true;
  length = i + 1;
  return found != negated && unit != U'/';
}

// Every choice tried in turn: a run of stars takes 0, 1, 2... characters of the path.
bool referenceMatch32(std::u32string_view pattern, std::u32string_view path) {
  while (!pattern.empty()) {
    const char32_t p = pattern[0];
    if (p == U'*') {
      if (pattern.size() >= 2 && pattern[1] == U'*') {
        std::u32string_view rest = pattern.substr(2);
        while (!rest.empty() && rest[0] == U'*') rest.remove_prefix(1);
        if (!rest.empty() && rest[0] == U'/' && referenceMatch32(rest.substr(1), path)) return true;
        for (std::size_t k = 0; k <= path.size(); ++k) {
          if (referenceMatch32(rest, path.substr(k))) return true;
        }
        return false;
      }
      const std::u32string_view rest = pattern.substr(1);
      for (std::size_t k = 0; k <= path.size(); ++k) {
        if (referenceMatch32(rest, path.substr(k))) return true;
        if (k < path.size() && path[k] == U'/') return false;
      }
      return false;
    }
    if (path.empty()) return false;
    if (p == U'?') {
      if (path[0] == U'/') return false;
      pattern.remove_prefix(1);
      path.remove_prefix(1);
      continue;
    }
    if (p == U'[') {
      std::size_t length = 0;
      bool valid = false;
      const bool inSet = referenceSet(pattern, path[0], length, valid);
      if (valid) {
        if (!inSet) return false;
        pattern.remove_prefix(length);
        path.remove_prefix(1);
        continue;
      }
    }
    if (fold(p) != fold(path[0])) return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
  }
  return path.empty();
}

bool referenceMatch(std::u16string_view pattern, std::u16string_view path) {
  return referenceMatch32(codePoints(pattern), codePoints(path));
}

// The pattern characters twice over, so that runs of them come often; letters that fold
// alike, and one whose fold lies outside ASCII; the halves of two surrogate pairs.
constexpr char16_t kAlphabet[] = {u'*', u'*',      u'*',      u'?',   u'[',   u']',  u'!',
                                  u'^', u'-',      u'/',      u'/',   u'a',   u'A',  u'b',
                                  u'z', u'\u00e9', u'\u00c9', 0xD83D, 0xDE00, 0xDE01};

char16_t takeUnit(FuzzInput& input) {
  const std::uint8_t byte = input.takeByte();
  if (byte >= 0xF0) {
    const std::uint8_t low = input.takeByte();
    return static_cast<char16_t>(low | input.takeByte() << 8);
  }
  return kAlphabet[byte % std::size(kAlphabet)];
}

}  // namespace
}  // namespace Tallyroot::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tallyroot;
  fuzz::FuzzInput input(data, size);
  const std::size_t patternLength = input.takeByte() % (fuzz::kMaxPattern + 1);
  std::u16string pattern;
  while (pattern.size() < patternLength && !input.empty()) pattern.push_back(fuzz::takeUnit(input));
  std::u16string path;
  while (path.size() < fuzz::kMaxPath && !input.empty()) path.push_back(fuzz::takeUnit(input));

  const bool expected = fuzz::referenceMatch(pattern, path);
  FUZZ_CHECK(globMatches(pattern, path) == expected);
  // A kept pattern gives the same answer, and again after another path and another pattern
  // used the working space: nothing of one match is left over for the next.
  const GlobPattern glob(pattern);
  GlobPattern::Scratch scratch;
  FUZZ_CHECK(glob.matches(path, scratch) == expected);
  const std::u16string shorter = path.substr(0, path.size() / 2);
  FUZZ_CHECK(glob.matches(shorter, scratch) == fuzz::referenceMatch(pattern, shorter));
  const GlobPattern other(u"**");
  FUZZ_CHECK(other.matches(path, scratch));
  FUZZ_CHECK(glob.matches(path, scratch) == expected);
  return 0;
}
