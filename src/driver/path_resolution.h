// Turning a path argument into the absolute, normalised path that is checked, reported and
// walked. The resolution is purely textual: no component is ever looked up, so a path that does
// not exist resolves as well as one that does. Every function takes the path syntax as a
// parameter, so both syntaxes behave the same whichever platform the program was built for.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/element_paths.h"
#include "platform/path_style.h"

namespace Tallyroot {

// True for a path that is not joined to the current directory. Windows: a second character that
// is a colon (C:\data, and the drive-relative C:data), or two leading separators, backslash or
// slash (UNC paths, \\?\ and \\.\). A single leading separator is not: it names the root of the
// current directory's drive or share. POSIX: a leading slash.
bool isAbsolutePath(std::u16string_view path, platform::PathStyle style);

// Removes `.` segments, `..` segments together with the component before them, and doubled
// separators, in place; it only ever removes characters. A `..` never climbs above the root
// (C:\, \\server\share\ or /); a trailing separator stays. Windows paths lose the dots at the
// end of each name and the spaces at the end of the last one, as the system drops them. Windows
// paths that begin with \\?\ or \\.\ are handed to the system verbatim and are left unchanged.
void normalisePath(std::u16string& path, platform::PathStyle style);

// The current folders a relative argument is resolved against: the process's current directory
// and, for a Windows drive-relative argument (D:x) on another drive, that drive's own current
// folder. Plain data and a lookup, so resolving stays a pure function of its inputs.
struct CurrentFolders {
  std::u16string_view directory;
  // The current folder of the drive with the given upper-case letter, or empty when none is
  // known for it, which then means the drive's root. Unset: none is known for any drive.
  std::function<std::u16string(char16_t drive)> driveFolder;
};

// The text an argument names before normalising: the argument itself when it is absolute, joined
// to the current directory when it is relative. On Windows every slash becomes a backslash first
// (outside \\?\ and \\.\ paths); an argument with one leading separator (\data) is joined to the
// root of the current directory (C: or \\server\share); a drive-relative argument (C:x, C:.,
// C:..\x, C:) is joined to that drive's current folder: the current directory when it lies on
// that drive, else the drive's remembered folder, else the drive's root.
std::u16string joinToCurrentFolder(std::u16string_view argument, const CurrentFolders& folders,
                                   platform::PathStyle style);

// The path named by a command-line argument: joinToCurrentFolder, then normalised.
std::u16string resolvePathArgument(std::u16string_view argument, const CurrentFolders& folders,
                                   platform::PathStyle style);
// The same with no drive's current folder known but the current directory's own.
std::u16string resolvePathArgument(std::u16string_view argument,
                                   std::u16string_view currentDirectory, platform::PathStyle style);

// Removes one trailing separator from a non-empty path, which gives the form of a folder argument
// that the walk appends "\name" or "/name" to: C:\ becomes C:, D:\data\ becomes D:\data,
// / becomes the empty string.
void removeTrailingSeparator(std::u16string& path, platform::PathStyle style);

}  // namespace Tallyroot
