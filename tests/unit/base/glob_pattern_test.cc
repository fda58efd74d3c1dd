// The exclude patterns: which relative paths a glob matches, and how folder-only patterns and
// the folders above a stored element count.
#include "base/glob_pattern.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tallyroot {
namespace {

struct GlobCase {
  std::u16string pattern;
  std::u16string path;
  bool matches;
};

using testing_support::narrow;

TEST(GlobPattern, MatchTable) {
  const std::vector<GlobCase> cases = {
      // Literal text, whole path only, letter case folded.
      {u"a.txt", u"a.txt", true},
      {u"a.txt", u"a.txt2", false},
      {u"a.txt", u"xa.txt", false},
      {u"A.TXT", u"a.txt", true},
      {u"\u00c9t\u00e9", u"\u00e9T\u00c9", true},
      {u"sub/a", u"sub/a", true},
      {u"sub/a", u"sub/b", false},
      // '*' within one level.
      {u"*.tmp", u"x.tmp", true},
      {u"*.tmp", u".tmp", true},
      {u"*.tmp", u"sub/x.tmp", false},
      {u"*", u"anything", true},
      {u"*", u"a/b", false},
      {u"sub/*", u"sub/x", true},
      {u"sub/*", u"sub/x/y", false},
      {u"*/x", u"sub/x", true},
      {u"a*b*c", u"a--b--c", true},
      {u"a*b*c", u"a--c--b", false},
      {u"*.TMP", u"keep.tmp", true},
      // '?' is one character, never a separator.
      {u"?.txt", u"a.txt", true},
      {u"?.txt", u"ab.txt", false},
      {u"a?b", u"a/b", false},
      // Sets, ranges and complements.
      {u"[abc].txt", u"b.txt", true},
      {u"[abc].txt", u"d.txt", false},
      {u"[a-c]x", u"Bx", true},
      {u"[!a-c]x", u"dx", true},
      {u"[^a-c]x", u"ax", false},
      {u"[]]", u"]", true},
      {u"a[/]b", u"a/b", false},
      {u"[unclosed", u"[unclosed", true},
      // '**' across levels; "**/" may stand for no folder.
      {u"**", u"a/b/c", true},
      {u"**/*.tmp", u"x.tmp", true},
      {u"**/*.tmp", u"a/b/x.tmp", true},
      {u"**/*.tmp", u"a/b/x.txt", false},
      {u"a/**", u"a/b/c", true},
      {u"a/**", u"a", false},
      {u"a/**/z", u"a/z", true},
      {u"a/**/z", u"a/b/c/z", true},
      {u"a/**/z", u"a/b/c/zz", false},
      {u"**cache", u"x/ycache", true},
      // "**/" passes over its '/' only while the stars took nothing.
      {u"x**/y", u"x/y", true},
      {u"x**/y", u"xy", true},
      {u"x**/y", u"xz/y", true},
      {u"x**/y", u"xzy", false},
      {u"***/y", u"y", true},
      {u"**/**/y", u"y", true},
      {u"a/**/**", u"a", false},
      // A set whose text looks like a range or holds a '/'.
      {u"[a-]x", u"-x", true},
      {u"[!]]", u"/", false},
      // '?' and a set take one character, a surrogate pair whole; a lone surrogate is one too.
      {u"?", u"\U0001F600", true},
      {u"a?b", u"a\U0001F600b", true},
      {u"??", u"\U0001F600", false},
      {u"[\U0001F600x]", u"\U0001F600", true},
      {u"[!x]", u"\U0001F600", true},
      {u"[\U0001F600-\U0001F64F]", u"\U0001F601", true},
      {u"[\U0001F600-\U0001F64F]", u"\U0001F650", false},
      {u"?", u"\xD83D", true},
      {u"*\U0001F600", u"x\U0001F600", true},
      // Empty pieces.
      {u"", u"", true},
      {u"", u"a", false},
      {u"*", u"", true},
  };
  for (const GlobCase& c : cases) {
    EXPECT_EQ(globMatches(c.pattern, c.path), c.matches)
        << "pattern " << narrow(c.pattern) << ", path " << narrow(c.path);
  }
}

// Stars that can split the path in very many ways: a matcher that tries every split takes
// hours on these; the answer must come, and be right.
TEST(GlobPattern, ManyStarsAgainstALongName) {
  const std::u16string name(250, u'a');
  std::u16string stars;
  for (int k = 0; k < 12; ++k) stars += u"*a";
  EXPECT_FALSE(globMatches(stars + u"b", name));
  EXPECT_TRUE(globMatches(stars, name));
  EXPECT_FALSE(globMatches(u"**a**a**a**a**a**a**a**a**a**a**a**ab", name + u"/" + name));
  EXPECT_TRUE(globMatches(u"**/*a*a*a*a*a*a*a*a*a*a/*a*a*a*", u"x/" + name + u"/" + name));
}

TEST(GlobPattern, ExcludeSetFoldersOnlyAndAncestors) {
  ExcludeSet set;
  set.add(u"build/");
  set.add(u"**/*.o");
  set.add(u"");
  EXPECT_TRUE(set.excludes(u"build", true));
  EXPECT_FALSE(set.excludes(u"build", false)) << "a trailing '/' matches folders only";
  EXPECT_TRUE(set.excludes(u"src\\x.o", false)) << "'\\' separators count as '/'";
  EXPECT_FALSE(set.excludes(u"build\\x.c", false));
  // A stored line below an excluded folder is hidden with it.
  EXPECT_TRUE(set.excludesWithAncestors(u"build\\x.c", false));
  EXPECT_TRUE(set.excludesWithAncestors(u"build\\deep\\y", true));
  EXPECT_FALSE(set.excludesWithAncestors(u"src\\build.c", false));
  EXPECT_FALSE(set.excludesWithAncestors(u"builder\\x", false));

  ExcludeSet none;
  EXPECT_TRUE(none.empty());
  none.add(u"");
  EXPECT_TRUE(none.empty());

  // Wildcards that reach us carried at U+F000 + their code, as names do, are wildcards.
  ExcludeSet mapped;
  mapped.add(u"\uF02A.tmp");
  EXPECT_TRUE(mapped.excludes(u"a.tmp", false));
}

// How the patterns of a run read: a bare name holds at any level, "/" and "./" anchor.
TEST(GlobPattern, ExcludeSetAnchoring) {
  struct Case {
    std::u16string pattern;
    std::u16string path;
    bool isFolder;
    bool excluded;
  };
  const std::vector<Case> cases = {
      {u"*.mo", u"x.mo", false, true},
      {u"*.mo", u"a\\b\\x.mo", false, true},
      {u"build/", u"src\\build", true, true},
      {u"build/", u"src\\build", false, false},
      {u"/fpcsrc", u"fpcsrc", true, true},
      {u"/fpcsrc", u"a\\fpcsrc", true, false},
      {u"./fpcsrc/", u"fpcsrc", true, true},
      {u"./fpcsrc/", u"a\\fpcsrc", true, false},
      {u"\\fpcsrc", u"fpcsrc", true, true},
      {u"sub/*.c", u"sub\\x.c", false, true},
      {u"sub/*.c", u"a\\sub\\x.c", false, false},
      {u"**/sub/*.c", u"a\\sub\\x.c", false, true},
      {u"/", u"x", true, false},
      // Characters that POSIX names carry at U+F000 + their code match as themselves.
      {u"a:b", u"a\uF03Ab", false, true},
      {u"*\"*", u"q\uF022q", false, true},
      {u"x|y<z>", u"x\uF07Cy\uF03Cz\uF03E", false, true},
      {u"c\x01"
       u"d",
       u"c\uF001d", false, true},
      {u"[:]", u"\uF03A", false, true},
      {u"a?b", u"a\uF03Fb", false, true},
      {u"a\uF03Ab", u"a:b", false, true},
  };
  for (const Case& c : cases) {
    ExcludeSet set;
    set.add(c.pattern);
    EXPECT_EQ(set.excludes(c.path, c.isFolder), c.excluded)
        << "pattern " << narrow(c.pattern) << ", path " << narrow(c.path);
  }
}

// Include patterns keep what they match, what lies in a folder they match, and the folders
// that lead there; everything else is left out, for the walk and for stored lines alike.
TEST(GlobPattern, IncludesAndPatternsThatMatchedNothing) {
  ExcludeSet set;
  set.addInclude(u"docs/**");
  set.addInclude(u"/notes.txt");
  set.addInclude(u"/typo/");
  set.add(u"*.tmp");
  set.add(u"never");
  EXPECT_FALSE(set.empty());
  struct Case {
    std::u16string path;
    bool isFolder;
    bool excluded;
  };
  const std::vector<Case> cases = {
      {u"docs", true, false},           {u"docs\\a.txt", false, false},
      {u"docs\\b", true, false},        {u"docs\\b\\c", false, false},
      {u"docs\\x.tmp", false, true},    {u"notes.txt", false, false},
      {u"sub\\notes.txt", false, true}, {u"src", true, true},
      {u"src\\a.c", false, true},       {u"docs2", true, true},
      {u"docs", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set.excludes(c.path, c.isFolder), c.excluded) << narrow(c.path);
    EXPECT_EQ(set.excludesWithAncestors(c.path, c.isFolder), c.excluded) << narrow(c.path);
  }
  EXPECT_EQ(set.unmatchedPatterns(), (std::vector<std::u16string>{u"/typo/", u"never"}));

  // A pattern that matches only folders above a stored line has matched.
  ExcludeSet above;
  above.add(u"build/");
  above.addInclude(u"src");
  EXPECT_TRUE(above.excludesWithAncestors(u"src\\build\\x.o", false));
  EXPECT_TRUE(above.unmatchedPatterns().empty());
}

}  // namespace
}  // namespace Tallyroot
