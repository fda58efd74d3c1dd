#include "driver/path_resolution.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace Tallyroot {
namespace {

using platform::PathStyle;

struct ResolutionCase {
  std::u16string_view argument;
  std::u16string_view expected;
};

// True when `result` can be made from `original` by removing characters only.
bool isSubsequence(std::u16string_view result, std::u16string_view original) {
  std::size_t pos = 0;
  for (char16_t c : result) {
    pos = original.find(c, pos);
    if (pos == std::u16string_view::npos) return false;
    ++pos;
  }
  return true;
}

// Resolves every argument against `currentDirectory` and checks the result, and also that the
// normaliser only removed characters from the joined text and leaves its own result alone.
void expectResolutions(const CurrentFolders& folders, const std::vector<ResolutionCase>& cases,
                       PathStyle style) {
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.argument)));
    const std::u16string resolved = resolvePathArgument(c.argument, folders, style);
    EXPECT_EQ(resolved, c.expected);

    const std::u16string unnormalised = joinToCurrentFolder(c.argument, folders, style);
    EXPECT_TRUE(isSubsequence(resolved, unnormalised)) << "normalising added characters";

    std::u16string again = resolved;
    normalisePath(again, style);
    EXPECT_EQ(again, resolved) << "normalising is not stable";
  }
}

void expectResolutions(std::u16string_view currentDirectory,
                       const std::vector<ResolutionCase>& cases, PathStyle style) {
  for (const ResolutionCase& c : cases) {
    // Without any drive's folder the short form gives the same.
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.argument)));
    EXPECT_EQ(resolvePathArgument(c.argument, currentDirectory, style), c.expected);
  }
  expectResolutions(CurrentFolders{currentDirectory, {}}, cases, style);
}

TEST(PathResolutionWindows, ResolvesAgainstAFolderBelowTheDriveRoot) {
  expectResolutions(
      uR"(C:\work\dir)",
      {
          // Relative forms are joined; one with a single leading backslash starts at the drive.
          {u"x", uR"(C:\work\dir\x)"},
          {uR"(.\x)", uR"(C:\work\dir\x)"},
          {uR"(.\.\x)", uR"(C:\work\dir\x)"},
          {u".", uR"(C:\work\dir)"},
          {u"..", uR"(C:\work)"},
          {uR"(..\..\..\x)", uR"(C:\x)"},
          {uR"(\foo)", uR"(C:\foo)"},
          {uR"(x\.\.\y)", uR"(C:\work\dir\x\y)"},
          {uR"(x\\\y\)", uR"(C:\work\dir\x\y\)"},
          {uR"(x\y\..)", uR"(C:\work\dir\x)"},
          {uR"(x\y\..\)", uR"(C:\work\dir\x\)"},
          // Names that merely contain dots are names.
          {uR"(a\...\b)", uR"(C:\work\dir\a\...\b)"},
          {uR"(a\.hidden)", uR"(C:\work\dir\a\.hidden)"},
          {uR"(a\..b\c)", uR"(C:\work\dir\a\..b\c)"},
          {uR"(a\b..c\d)", uR"(C:\work\dir\a\b..c\d)"},
          {uR"(a\.b)", uR"(C:\work\dir\a\.b)"},
          // Absolute drive paths: `..` never climbs above C:\.
          {uR"(C:\a\.\b)", uR"(C:\a\b)"},
          {uR"(C:\a\..\b)", uR"(C:\b)"},
          {uR"(C:\a\b\..)", uR"(C:\a)"},
          {uR"(C:\a\b\.\..)", uR"(C:\a)"},
          {uR"(C:\a\b\..\..\..\c)", uR"(C:\c)"},
          {uR"(C:\a\..)", uR"(C:\)"},
          {uR"(C:\..\x)", uR"(C:\x)"},
          {uR"(C:\..\..)", uR"(C:\)"},
          {uR"(C:\.)", uR"(C:\)"},
          {uR"(C:\.\x)", uR"(C:\x)"},
          {uR"(D:\data\)", uR"(D:\data\)"},
          {uR"(C:\a\\b)", uR"(C:\a\b)"},
          {uR"(C:\\a)",
           uR"(C:\\a)"},  // the third character belongs to the root
                          // An empty component is no component: `..` removes the one before it.
          {uR"(C:\a\\..\b)", uR"(C:\b)"},
          {uR"(x\\..\y)", uR"(C:\work\dir\y)"},
          // A slash separates as a backslash does.
          {u"C:/a/../b", uR"(C:\b)"},
          {u"a/./b", uR"(C:\work\dir\a\b)"},
          // Verbatim and device paths go to the system as written.
          {uR"(\\?\C:\a\..\b)", uR"(\\?\C:\a\..\b)"},
          {uR"(\\?\C:\a\.\b)", uR"(\\?\C:\a\.\b)"},
          {uR"(\\.\C:\a\..\b)", uR"(\\.\C:\a\..\b)"},
          {uR"(\\.\pipe\x)", uR"(\\.\pipe\x)"},
          {uR"(\\.)", uR"(\\.)"},
          // UNC: the server and share are the root.
          {uR"(\\server\share\a\..\b)", uR"(\\server\share\b)"},
          {uR"(\\server\share\a\b\..)", uR"(\\server\share\a)"},
          {uR"(\\server\share\a\..)", uR"(\\server\share\)"},
          {uR"(\\server\share\..\..\x)", uR"(\\server\share\x)"},
          {uR"(\\server\share\.\a\\b)", uR"(\\server\share\a\b)"},
          {uR"(\\server\share)", uR"(\\server\share)"},
          {uR"(\\server\..)", uR"(\\server\..)"},
          {uR"(\\server)", uR"(\\server)"},
          {uR"(\\.x\share\a\..)",
           uR"(\\.x\share\)"},  // a server named .x
                                // Drive-relative forms on the current drive are joined to the
                                // current directory, in either case of the letter.
          {uR"(C:x\..\y)", uR"(C:\work\dir\y)"},
          {uR"(C:x\y\..)", uR"(C:\work\dir\x)"},
          {uR"(C:.\x)", uR"(C:\work\dir\x)"},
          {uR"(C:..\x)", uR"(C:\work\x)"},
          {uR"(C:x\..\..\y)", uR"(C:\work\y)"},
          {u"C:", uR"(C:\work\dir)"},
          {u"C:name", uR"(C:\work\dir\name)"},
          {u"c:name", uR"(C:\work\dir\name)"},
          // Another drive without a remembered folder: its root.
          {u"D:x", uR"(D:\x)"},
          {u"d:..", uR"(D:\)"},
          // Not only ASCII.
          {u"\u00c4rger\\..\\\u0444\u0430\u0439\u043b", u"C:\\work\\dir\\\u0444\u0430\u0439\u043b"},
      },
      PathStyle::kWindows);
}

TEST(PathResolutionWindows, ResolvesAgainstADriveRoot) {
  expectResolutions(uR"(C:\)",
                    {
                        {u"x", uR"(C:\x)"},
                        {u"..", uR"(C:\)"},
                        {u".", uR"(C:\)"},
                        {uR"(..\..\x)", uR"(C:\x)"},
                    },
                    PathStyle::kWindows);
  expectResolutions(uR"(C:\a)", {{u"..", uR"(C:\)"}}, PathStyle::kWindows);
  expectResolutions(uR"(\\server\share\dir)",
                    {{uR"(..\..\x)", uR"(\\server\share\x)"}, {u".", uR"(\\server\share\dir)"}},
                    PathStyle::kWindows);
}

// As the system resolves C:x: the current directory for its own drive, the folder remembered for
// another drive (the =D: environment entry), that drive's root when none is remembered.
TEST(PathResolutionWindows, DriveRelativeArgumentsUseTheirDrivesCurrentFolder) {
  std::vector<char16_t> asked;
  const CurrentFolders folders{uR"(Z:\w\dir)", [&asked](char16_t drive) -> std::u16string {
                                 asked.push_back(drive);
                                 if (drive == u'D') return uR"(D:\data\sub)";
                                 if (drive == u'F') return uR"(F:\)";
                                 if (drive == u'G') return u"relative";     // not to be trusted
                                 if (drive == u'H') return uR"(D:\other)";  // another drive's
                                 return std::u16string();
                               }};
  expectResolutions(folders,
                    {
                        {u"Z:f.txt", uR"(Z:\w\dir\f.txt)"},
                        {u"z:f.txt", uR"(Z:\w\dir\f.txt)"},
                        {u"Z:.", uR"(Z:\w\dir)"},
                        {u"Z:", uR"(Z:\w\dir)"},
                        {uR"(Z:..\x)", uR"(Z:\w\x)"},
                        {uR"(Z:..\..\..\x)", uR"(Z:\x)"},
                        {uR"(Z:\f.txt)", uR"(Z:\f.txt)"},
                        {u"f.txt", uR"(Z:\w\dir\f.txt)"},
                        {u"D:x", uR"(D:\data\sub\x)"},
                        {u"d:x", uR"(D:\data\sub\x)"},
                        {u"D:.", uR"(D:\data\sub)"},
                        {u"D:", uR"(D:\data\sub)"},
                        {u"D:..", uR"(D:\data)"},
                        {uR"(D:..\..\..\x)", uR"(D:\x)"},
                        {uR"(D:\x)", uR"(D:\x)"},
                        {u"D:/x", uR"(D:\x)"},  // the slash is the root: not joined
                        {u"E:x", uR"(E:\x)"},
                        {u"E:.", uR"(E:\)"},
                        {u"E:", uR"(E:\)"},
                        {uR"(E:..\x)", uR"(E:\x)"},
                        {u"F:x", uR"(F:\x)"},
                        {u"G:x", uR"(G:\x)"},
                        {u"H:x", uR"(H:\x)"},
                    },
                    PathStyle::kWindows);
  for (char16_t drive : asked) EXPECT_TRUE(drive >= u'D' && drive <= u'H') << char(drive);

  // A current directory on a share is on no drive: Z:x then uses Z:'s remembered folder.
  expectResolutions(
      CurrentFolders{uR"(\server\share\dir)", folders.driveFolder},
      {{u"Z:x", uR"(Z:\x)"}, {u"D:x", uR"(D:\data\sub\x)"}, {u"x", uR"(\server\share\dir\x)"}},
      PathStyle::kWindows);
  // POSIX paths have no drives: C:x is a name.
  expectResolutions(CurrentFolders{u"/w", folders.driveFolder}, {{u"C:x", u"/w/C:x"}},
                    PathStyle::kPosix);
}

// Arguments as Windows users type them: slashes, a leading separator for the root of the current
// drive or share, names that end in dots or spaces. The same text in both styles: on POSIX a
// backslash, a trailing dot and a trailing space are parts of a name.
TEST(PathResolution, WindowsSpellingsResolveAsTheSystemResolvesThem) {
  struct Case {
    std::u16string_view argument;
    std::u16string_view windows;  // against Z:\tmp\t
    std::u16string_view posix;    // against /tmp/t
  };
  const Case cases[] = {
      // A slash is a separator, and every resolved Windows path has backslashes only.
      {u"sw/a.txt", uR"(Z:\tmp\t\sw\a.txt)", u"/tmp/t/sw/a.txt"},
      {u"sw/sub/", uR"(Z:\tmp\t\sw\sub\)", u"/tmp/t/sw/sub/"},
      {u"Z:/tmp/t/sw/a.txt", uR"(Z:\tmp\t\sw\a.txt)", u"/tmp/t/Z:/tmp/t/sw/a.txt"},
      {u"z:/tmp//t/./sw/", uR"(z:\tmp\t\sw\)", u"/tmp/t/z:/tmp/t/sw/"},
      {uR"(sw\sub/../a.txt)", uR"(Z:\tmp\t\sw\a.txt)", u"/tmp/t/a.txt"},
      {u"./sw", uR"(Z:\tmp\t\sw)", u"/tmp/t/sw"},
      {u"//server/share/x/../y", uR"(\\server\share\y)", u"/server/share/y"},
      {u"Z:sw/a.txt", uR"(Z:\tmp\t\sw\a.txt)", u"/tmp/t/Z:sw/a.txt"},
      // One leading separator: the root of the current directory's drive.
      {uR"(\data\x)", uR"(Z:\data\x)", uR"(/tmp/t/\data\x)"},
      {u"/data/x", uR"(Z:\data\x)", u"/data/x"},
      {uR"(\..\x)", uR"(Z:\x)", uR"(/tmp/t/\..\x)"},
      {u"/", uR"(Z:\)", u"/"},
      {uR"(\)", uR"(Z:\)", uR"(/tmp/t/\)"},
      // The last name loses its trailing dots and spaces, every other name its trailing dots.
      {u"sw ", uR"(Z:\tmp\t\sw)", u"/tmp/t/sw "},
      {u"sw..", uR"(Z:\tmp\t\sw)", u"/tmp/t/sw.."},
      {u"sw. . ", uR"(Z:\tmp\t\sw)", u"/tmp/t/sw. . "},
      {uR"(a\b.)", uR"(Z:\tmp\t\a\b)", uR"(/tmp/t/a\b.)"},
      {u"sw./a.txt", uR"(Z:\tmp\t\sw\a.txt)", u"/tmp/t/sw./a.txt"},
      {uR"(a\b..\c)", uR"(Z:\tmp\t\a\b\c)", uR"(/tmp/t/a\b..\c)"},
      {u"sw./", uR"(Z:\tmp\t\sw\)", u"/tmp/t/sw./"},
      {u"sw /a.txt", uR"(Z:\tmp\t\sw \a.txt)", u"/tmp/t/sw /a.txt"},
      {u"sw /", uR"(Z:\tmp\t\sw \)", u"/tmp/t/sw /"},
      {u"Z:sw.", uR"(Z:\tmp\t\sw)", u"/tmp/t/Z:sw."},
      {u"\u03a9.txt. ", u"Z:\\tmp\\t\\\u03a9.txt", u"/tmp/t/\u03a9.txt. "},
      // A name of dots only is not cut; one of dots and spaces at the end goes whole.
      {uR"(a\...\b)", uR"(Z:\tmp\t\a\...\b)", uR"(/tmp/t/a\...\b)"},
      {u"...", uR"(Z:\tmp\t\)", u"/tmp/t/..."},
      {uR"(sw\. .)", uR"(Z:\tmp\t\sw\)", uR"(/tmp/t/sw\. .)"},
      // A verbatim path is passed on as written, slashes, dots and spaces included.
      {uR"(\\?\Z:\tmp\sw. )", uR"(\\?\Z:\tmp\sw. )", uR"(/tmp/t/\\?\Z:\tmp\sw. )"},
      {uR"(\\?\Z:\tmp/sw)", uR"(\\?\Z:\tmp/sw)", uR"(/tmp/t/\\?\Z:\tmp/sw)"},
  };
  std::vector<ResolutionCase> windows;
  std::vector<ResolutionCase> posix;
  for (const Case& c : cases) {
    windows.push_back({c.argument, c.windows});
    posix.push_back({c.argument, c.posix});
  }
  expectResolutions(uR"(Z:\tmp\t)", windows, PathStyle::kWindows);
  expectResolutions(u"/tmp/t", posix, PathStyle::kPosix);

  // On a share, the leading separator names the share's root.
  expectResolutions(uR"(\\server\share\dir)",
                    {{uR"(\x)", uR"(\\server\share\x)"},
                     {u"/x/", uR"(\\server\share\x\)"},
                     {uR"(\..)", uR"(\\server\share\)"}},
                    PathStyle::kWindows);
}

TEST(PathResolutionPosix, ResolvesAgainstAFolderBelowTheRoot) {
  expectResolutions(u"/work/dir",
                    {
                        {u"x", u"/work/dir/x"},
                        {u"./x", u"/work/dir/x"},
                        {u"./././x", u"/work/dir/x"},
                        {u".", u"/work/dir"},
                        {u"..", u"/work"},
                        {u"../../../x", u"/x"},
                        {u"x/./././y", u"/work/dir/x/y"},
                        {u"x///y/", u"/work/dir/x/y/"},
                        {u"x/y/..", u"/work/dir/x"},
                        {u"x//../y", u"/work/dir/y"},
                        {u"a/.../b", u"/work/dir/a/.../b"},
                        {u"a/.hidden", u"/work/dir/a/.hidden"},
                        {u"a/..b/c", u"/work/dir/a/..b/c"},
                        {u"a/b../c", u"/work/dir/a/b../c"},
                        {u"/a/./b", u"/a/b"},
                        {u"/a/../b", u"/b"},
                        {u"/a/b/..", u"/a"},
                        {u"/a/b/./..", u"/a"},
                        {u"/a/b/../../../c", u"/c"},
                        {u"/a/..", u"/"},
                        {u"/../x", u"/x"},
                        {u"/..", u"/"},
                        {u"/.", u"/"},
                        {u"/", u"/"},
                        {u"//a", u"/a"},
                        {u"///a//b", u"/a/b"},
                        {u"//./a", u"/a"},
                        {u"/etc/", u"/etc/"},
                        // A backslash is part of a name, and a colon is nothing special.
                        {uR"(a\..\b)", uR"(/work/dir/a\..\b)"},
                        {uR"(\\server\share\..)", uR"(/work/dir/\\server\share\..)"},
                        {uR"(C:\x)", uR"(/work/dir/C:\x)"},
                        {u"C:x/../y", u"/work/dir/y"},
                    },
                    PathStyle::kPosix);
}

TEST(PathResolutionPosix, ResolvesAgainstTheRoot) {
  expectResolutions(u"/",
                    {
                        {u"x", u"/x"},
                        {u"..", u"/"},
                        {u".", u"/"},
                        {u"../x/..", u"/"},
                    },
                    PathStyle::kPosix);
}

TEST(PathResolution, AbsolutePathsAreNotJoined) {
  struct Case {
    std::u16string_view path;
    PathStyle style;
    bool absolute;
  };
  const Case cases[] = {
      {uR"(C:\data)", PathStyle::kWindows, true},
      {u"C:data", PathStyle::kWindows, true},
      {u"C:", PathStyle::kWindows, true},
      {uR"(\\server\share)", PathStyle::kWindows, true},
      {uR"(\\?\C:\x)", PathStyle::kWindows, true},
      {uR"(\data)", PathStyle::kWindows, false},
      {u"//server/share", PathStyle::kWindows, true},
      {uR"(/\server\share)", PathStyle::kWindows, true},
      {u"/etc", PathStyle::kWindows, false},
      {u"data", PathStyle::kWindows, false},
      {u"C", PathStyle::kWindows, false},
      {u"", PathStyle::kWindows, false},
      {u"/etc", PathStyle::kPosix, true},
      {u"/", PathStyle::kPosix, true},
      {u"etc", PathStyle::kPosix, false},
      {uR"(C:\data)", PathStyle::kPosix, false},
      {uR"(\\server\share)", PathStyle::kPosix, false},
      {u"", PathStyle::kPosix, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.path)));
    EXPECT_EQ(isAbsolutePath(c.path, c.style), c.absolute);
  }
}

TEST(PathResolution, JoinAddsASeparatorOnlyWhenNeeded) {
  EXPECT_EQ(joinAddingMissingSeparator(uR"(C:\work)", u"x", PathStyle::kWindows), uR"(C:\work\x)");
  EXPECT_EQ(joinAddingMissingSeparator(uR"(C:\)", u"x", PathStyle::kWindows), uR"(C:\x)");
  EXPECT_EQ(joinAddingMissingSeparator(u"", u"x", PathStyle::kWindows), u"x");
  EXPECT_EQ(joinAddingMissingSeparator(u"C:/work", u"x", PathStyle::kWindows), uR"(C:/work\x)");
  EXPECT_EQ(joinAddingMissingSeparator(u"/work", u"x", PathStyle::kPosix), u"/work/x");
  EXPECT_EQ(joinAddingMissingSeparator(u"/", u"x", PathStyle::kPosix), u"/x");
  EXPECT_EQ(joinAddingMissingSeparator(uR"(/work\)", u"x", PathStyle::kPosix), uR"(/work\/x)");
}

TEST(PathResolution, NormalisingRelativePathsKeepsWhatCannotBeResolved) {
  struct Case {
    std::u16string_view path;
    PathStyle style;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {u"", PathStyle::kWindows, u""},
      {u".", PathStyle::kWindows, u"."},
      {uR"(.\x)", PathStyle::kWindows, u"x"},
      {uR"(..\x)", PathStyle::kWindows, uR"(..\x)"},
      {uR"(a\..\..\x)", PathStyle::kWindows, uR"(..\x)"},
      {uR"(.\C:\a\..\x)", PathStyle::kWindows, uR"(C:\x)"},
      {u"", PathStyle::kPosix, u""},
      {u".", PathStyle::kPosix, u"."},
      {u"./x", PathStyle::kPosix, u"x"},
      {u"../x", PathStyle::kPosix, u"../x"},
      {u"a/b/../../../x", PathStyle::kPosix, u"../x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.path)));
    std::u16string path(c.path);
    normalisePath(path, c.style);
    EXPECT_EQ(path, c.expected);
  }
}

TEST(PathResolution, FolderArgumentsLoseOneTrailingSeparator) {
  struct Case {
    std::u16string_view path;
    PathStyle style;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {uR"(C:\)", PathStyle::kWindows, u"C:"},
      {uR"(D:\data\)", PathStyle::kWindows, uR"(D:\data)"},
      {uR"(D:\data)", PathStyle::kWindows, uR"(D:\data)"},
      {uR"(\\server\share\)", PathStyle::kWindows, uR"(\\server\share)"},
      {uR"(a\\)", PathStyle::kWindows, uR"(a\)"},
      {u"D:/data/", PathStyle::kWindows, u"D:/data/"},
      {u"", PathStyle::kWindows, u""},
      {u"/", PathStyle::kPosix, u""},
      {u"/a/", PathStyle::kPosix, u"/a"},
      {u"/a", PathStyle::kPosix, u"/a"},
      {uR"(/a\)", PathStyle::kPosix, uR"(/a\)"},
      {u"", PathStyle::kPosix, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.path)));
    std::u16string path(c.path);
    removeTrailingSeparator(path, c.style);
    EXPECT_EQ(path, c.expected);
  }
}

// A drive root or the POSIX root given as a folder is walked as C: or the empty root, so that
// the full paths "%s\%s" and "%s/%s" of its elements read C:\name and /name.
TEST(PathResolution, RootFoldersAreWalkedWithoutTheirSeparator) {
  std::u16string windowsRoot = resolvePathArgument(u"..", uR"(C:\a)", PathStyle::kWindows);
  removeTrailingSeparator(windowsRoot, PathStyle::kWindows);
  EXPECT_EQ(windowsRoot, u"C:");

  std::u16string posixRoot = resolvePathArgument(u"..", u"/a", PathStyle::kPosix);
  removeTrailingSeparator(posixRoot, PathStyle::kPosix);
  EXPECT_EQ(posixRoot, u"");
}

TEST(PathResolution, FileArgumentsSplitAtTheLastSeparator) {
  struct Case {
    std::u16string_view path;
    PathStyle style;
    std::u16string_view root;
    std::u16string_view name;
  };
  const Case cases[] = {
      {uR"(C:\a.txt)", PathStyle::kWindows, u"C:", u"a.txt"},
      {uR"(C:\data\a.txt)", PathStyle::kWindows, uR"(C:\data)", u"a.txt"},
      {uR"(\\server\share\a.txt)", PathStyle::kWindows, uR"(\\server\share)", u"a.txt"},
      {uR"(C:\data\a/b.txt)", PathStyle::kWindows, uR"(C:\data)", u"a/b.txt"},
      {u"a.txt", PathStyle::kWindows, u"", u"a.txt"},
      {u"/a.txt", PathStyle::kPosix, u"", u"a.txt"},
      {u"/data/sub/a.txt", PathStyle::kPosix, u"/data/sub", u"a.txt"},
      {uR"(/data/a\b.txt)", PathStyle::kPosix, u"/data", uR"(a\b.txt)"},
      {u"a.txt", PathStyle::kPosix, u"", u"a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.path)));
    const SplitPath split = splitAtLastSeparator(c.path, c.style);
    EXPECT_EQ(split.root, c.root);
    EXPECT_EQ(split.name, c.name);
  }
}

TEST(PathResolution, SeparatorFollowsTheStyle) {
  EXPECT_EQ(pathSeparator(PathStyle::kWindows), u'\\');
  EXPECT_EQ(pathSeparator(PathStyle::kPosix), u'/');
}

}  // namespace
}  // namespace Tallyroot
