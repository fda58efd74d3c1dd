#include "driver/path_resolution.h"

#include <algorithm>
#include <cstddef>

namespace Tallyroot {

namespace {

using platform::PathStyle;

constexpr char16_t kBackslash = u'\\';
constexpr char16_t kDot = u'.';

// The part of a path that `..` cannot climb above, and whether the path is anchored there.
struct PathRoot {
  std::size_t end = 0;  // length of the root text
  // True below a real root (C:\, \\server\share\, /): a `..` right after it is dropped. False
  // for a path without one, including a drive-relative C:x, whose leading `..` names a folder
  // the text cannot know, so it is kept.
  bool anchored = false;
};

bool startsWithTwoBackslashes(std::u16string_view path) {
  return path.size() >= 2 && path[0] == kBackslash && path[1] == kBackslash;
}

// \\?\ paths (and anything else with a question mark after the two backslashes) and device
// paths \\.\ are passed to the system as written, which does not normalise them either: a `.` or
// `..` in them is a name, and the dot of \\.\ is the prefix itself.
bool isVerbatimWindowsPath(std::u16string_view path) {
  if (!startsWithTwoBackslashes(path) || path.size() < 3) return false;
  if (path[2] == u'?') return true;
  return path[2] == kDot && (path.size() == 3 || path[3] == kBackslash);
}

PathRoot findWindowsRoot(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') {
    // C:\... is anchored at the drive root. C:x is relative to the drive's own current folder,
    // so its root is just the drive and C:x\..\y collapses to C:y.
    if (path.size() >= 3 && path[2] == kBackslash) return {3, true};
    return {2, false};
  }
  if (startsWithTwoBackslashes(path)) {
    // UNC: \\server\share\ is the root, the way the system treats a share. Without a separator
    // after the share name, the whole path is root and nothing is left to collapse.
    const std::size_t afterServer = path.find(kBackslash, 2);
    if (afterServer == std::u16string_view::npos) return {path.size(), true};
    const std::size_t afterShare = path.find(kBackslash, afterServer + 1);
    if (afterShare == std::u16string_view::npos) return {path.size(), true};
    return {afterShare + 1, true};
  }
  return {0, false};
}

PathRoot findRoot(std::u16string_view path, PathStyle style) {
  if (style == PathStyle::kWindows) return findWindowsRoot(path);
  if (!path.empty() && path[0] == u'/') return {1, true};
  return {0, false};
}

// A `.` segment at `pos`: a dot followed by a separator or the end of the path.
bool isCurrentSegmentAt(std::u16string_view path, std::size_t pos, char16_t separator) {
  return pos < path.size() && path[pos] == kDot &&
         (pos + 1 == path.size() || path[pos + 1] == separator);
}

// A `..` segment at `pos`: two dots followed by a separator or the end of the path. So `...`,
// `..b` and `b..` are names.
bool isParentSegmentAt(std::u16string_view path, std::size_t pos, char16_t separator) {
  return pos + 1 < path.size() && path[pos] == kDot && path[pos + 1] == kDot &&
         (pos + 2 == path.size() || path[pos + 2] == separator);
}

// The length of a segment of `dots` characters at `pos` together with the separator after it,
// if there is one.
std::size_t segmentWithSeparator(std::u16string_view path, std::size_t pos, std::size_t dots) {
  return pos + dots < path.size() ? dots + 1 : dots;
}

// Removes every `.` segment: a leading one with the separator after it, any other one with the
// separator before it. The root's own separator is never touched, so C:\. and /. keep their
// root.
void removeCurrentSegments(std::u16string& path, PathRoot root, char16_t separator) {
  // Right after a root; a path without one has lost its leading .\ already, and a lone `.`
  // must not become empty.
  if (root.end > 0) {
    while (isCurrentSegmentAt(path, root.end, separator)) {
      path.erase(root.end, segmentWithSeparator(path, root.end, 1));
    }
  }
  std::size_t pos = root.end;
  while (pos < path.size()) {
    if (path[pos] == separator && isCurrentSegmentAt(path, pos + 1, separator)) {
      path.erase(pos, 2);  // look again at the same place: a\.\.\b needs two removals
    } else {
      ++pos;
    }
  }
}

// Folds every run of separators from `start` (at most the path's length) on into one separator.
void collapseSeparatorRuns(std::u16string& path, std::size_t start, char16_t separator) {
  std::size_t out = start;
  for (std::size_t in = start; in < path.size(); ++in) {
    if (path[in] == separator && out > start && path[out - 1] == separator) continue;
    path[out++] = path[in];
  }
  path.resize(out);
}

// Removes each `..` segment together with the component before it, one at a time from the left,
// until none is left that has a component before it. The root is never touched.
void collapseParentSegments(std::u16string& path, PathRoot root, char16_t separator) {
  for (;;) {
    std::size_t floor = root.end;
    while (isParentSegmentAt(path, floor, separator)) {
      const std::size_t length = segmentWithSeparator(path, floor, 2);
      if (root.anchored) {
        path.erase(floor, length);  // nothing to climb above the root: C:\..\x is C:\x
      } else {
        floor += length;  // relative: an unmatched leading `..` is kept
      }
    }

    // Find the first separator followed by `..`, remembering where the component before it
    // begins: at the last separator passed, or at the floor while none has been passed.
    std::size_t componentStart = floor;
    bool componentAtSeparator = false;
    std::size_t parentSeparator = std::u16string::npos;
    for (std::size_t pos = floor; pos < path.size(); ++pos) {
      if (path[pos] != separator) continue;
      if (isParentSegmentAt(path, pos + 1, separator)) {
        parentSeparator = pos;
        break;
      }
      componentStart = pos;
      componentAtSeparator = true;
    }
    if (parentSeparator == std::u16string::npos) return;

    const std::size_t afterDots = parentSeparator + 3;  // the separator after `..`, or the end
    // \b\..\c loses \b\.. and keeps its last separator; b\..\c at the floor loses b\..\ whole.
    const std::size_t removeEnd =
        componentAtSeparator ? afterDots : std::min(afterDots + 1, path.size());
    path.erase(componentStart, removeEnd - componentStart);
  }
}

bool consistsOfDots(std::u16string_view name) {
  return name.find_first_not_of(kDot) == std::u16string_view::npos;
}

// The system does not keep dots at the end of a name, nor spaces at the end of the last one: it
// opens C:\data\sw for C:\data\sw.. or "C:\data\sw ", and C:\data\b\c for C:\data\b.\c. The
// name ends are cut here the same way, so that the path checked, walked and shown is the one the
// system reaches. A name followed by a separator loses all its trailing dots (the system takes
// one per pass; all of them keeps a second normalisation from changing anything), the last name
// its trailing dots and spaces, which may leave the path ending in its separator (C:\a\... is
// C:\a\). A `.` or `..` left in relative text cannot be resolved and is kept, and so is a name
// of dots only before a separator: a\...\b names the folder `...`.
void trimNameEnds(std::u16string& path, PathRoot root) {
  std::size_t out = root.end;
  std::size_t pos = root.end;
  while (pos < path.size()) {
    std::size_t end = path.find(kBackslash, pos);
    const bool last = end == std::u16string::npos;
    if (last) end = path.size();
    const std::u16string_view name(path.data() + pos, end - pos);
    std::size_t kept = name.size();
    const bool resolvable = last ? name != u"." && name != u".." : !consistsOfDots(name);
    if (resolvable) {
      const std::u16string_view cut = last ? u". " : u".";
      const std::size_t lastKept = name.find_last_not_of(cut);
      kept = lastKept == std::u16string_view::npos ? 0 : lastKept + 1;
    }
    // The kept part moves left over what was cut before it; `out` never passes `pos`.
    std::copy(path.begin() + static_cast<std::ptrdiff_t>(pos),
              path.begin() + static_cast<std::ptrdiff_t>(pos + kept),
              path.begin() + static_cast<std::ptrdiff_t>(out));
    out += kept;
    if (last) break;
    path[out++] = kBackslash;
    pos = end + 1;
  }
  path.resize(out);
}

// C:x, C:, C:.. : a drive letter and a colon not followed by a backslash. Such a path is
// relative to the drive's own current folder. C:/x is not: the system reads that slash as the
// root (an argument reaches the join with its slashes turned into backslashes already).
bool isDriveRelativePath(std::u16string_view path, PathStyle style) {
  return style == PathStyle::kWindows && path.size() >= 2 && path[1] == u':' &&
         (path.size() == 2 || (path[2] != kBackslash && path[2] != u'/'));
}

char16_t upperCaseDriveLetter(char16_t letter) {
  return letter >= u'a' && letter <= u'z' ? static_cast<char16_t>(letter - u'a' + u'A') : letter;
}

// True for an absolute path on the drive with this letter (C:\..., either case of the letter).
bool isOnDrive(std::u16string_view path, char16_t letter) {
  return path.size() >= 3 && path[1] == u':' && path[2] == kBackslash &&
         upperCaseDriveLetter(path[0]) == upperCaseDriveLetter(letter);
}

// The system takes a slash for a backslash everywhere but in a verbatim path: C:/data/a.txt and
// sub/a.txt name what C:\data\a.txt and sub\a.txt name. Every path the program goes on with
// has backslashes only, so that it is split, shown and stored as the system would name it.
std::u16string withWindowsSeparators(std::u16string_view path) {
  std::u16string converted(path);
  std::replace(converted.begin(), converted.end(), u'/', kBackslash);
  return converted;
}

// The root of an absolute Windows path without its separator: C: for C:\work, \\server\share for
// \\server\share\dir; empty for a path with no such root.
std::u16string_view rootWithoutSeparator(std::u16string_view path) {
  const PathRoot root = findWindowsRoot(path);
  if (!root.anchored) return {};
  std::u16string_view text = path.substr(0, root.end);
  if (!text.empty() && text.back() == kBackslash) text.remove_suffix(1);
  return text;
}

// An argument with backslashes only, joined the way the system joins it.
std::u16string joinWindowsArgument(std::u16string_view argument, const CurrentFolders& folders) {
  constexpr PathStyle style = PathStyle::kWindows;
  if (isDriveRelativePath(argument, style)) {
    const std::u16string_view rest = argument.substr(2);
    std::u16string folder;
    if (isOnDrive(folders.directory, argument[0])) {
      folder = folders.directory;
    } else {
      const char16_t drive = upperCaseDriveLetter(argument[0]);
      if (folders.driveFolder) folder = folders.driveFolder(drive);
      // A remembered folder that is not an absolute path on this drive is not one to trust.
      if (!isOnDrive(folder, drive)) folder = std::u16string{drive, u':', kBackslash};
    }
    // C: alone is the folder itself, without a separator added.
    return rest.empty() ? folder : joinAddingMissingSeparator(folder, rest, style);
  }
  if (isAbsolutePath(argument, style)) return std::u16string(argument);
  // \data\x starts at the root of the current directory's drive or share.
  if (!argument.empty() && argument[0] == kBackslash) {
    std::u16string joined(rootWithoutSeparator(folders.directory));
    joined.append(argument);
    return joined;
  }
  return joinAddingMissingSeparator(folders.directory, argument, style);
}

}  // namespace

bool isAbsolutePath(std::u16string_view path, PathStyle style) {
  if (style == PathStyle::kWindows) {
    const auto isSeparator = [](char16_t c) { return c == kBackslash || c == u'/'; };
    return (path.size() >= 2 && path[1] == u':') ||
           (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
  }
  return !path.empty() && path[0] == u'/';
}

void normalisePath(std::u16string& path, PathStyle style) {
  if (style == PathStyle::kWindows && isVerbatimWindowsPath(path)) return;
  const char16_t separator = pathSeparator(style);

  // A leading .\ goes before the root is looked for, so .\C:\x is anchored at C:\.
  while (path.size() >= 2 && path[0] == kDot && path[1] == separator) path.erase(0, 2);
  const PathRoot root = findRoot(path, style);

  removeCurrentSegments(path, root, separator);
  // Doubled separators go before `..` is collapsed, so that the empty component of a\\..\b is
  // no component: the result is b, as the system resolves it, not a\b. On Windows the root keeps
  // what follows it (C:\\a stays as written); on POSIX the leading slashes are folded too, so
  // //a is /a.
  collapseSeparatorRuns(path, style == PathStyle::kPosix ? 0 : root.end, separator);
  collapseParentSegments(path, root, separator);
  if (style == PathStyle::kWindows) trimNameEnds(path, root);
}

std::u16string joinToCurrentFolder(std::u16string_view argument, const CurrentFolders& folders,
                                   PathStyle style) {
  if (style == PathStyle::kWindows && !isVerbatimWindowsPath(argument)) {
    const std::u16string withBackslashes = withWindowsSeparators(argument);
    return joinWindowsArgument(withBackslashes, folders);
  }
  if (isAbsolutePath(argument, style)) return std::u16string(argument);
  return joinAddingMissingSeparator(folders.directory, argument, style);
}

std::u16string resolvePathArgument(std::u16string_view argument, const CurrentFolders& folders,
                                   PathStyle style) {
  std::u16string resolved = joinToCurrentFolder(argument, folders, style);
  normalisePath(resolved, style);
  return resolved;
}

std::u16string resolvePathArgument(std::u16string_view argument,
                                   std::u16string_view currentDirectory, PathStyle style) {
  return resolvePathArgument(argument, CurrentFolders{currentDirectory, {}}, style);
}

void removeTrailingSeparator(std::u16string& path, PathStyle style) {
  if (!path.empty() && path.back() == pathSeparator(style)) path.pop_back();
}

}  // namespace Tallyroot
