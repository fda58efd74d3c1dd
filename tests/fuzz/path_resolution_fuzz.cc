// Path arguments are the user's text: this target resolves them against a current directory
// in both path styles and checks what the resolution promises. It only ever removes characters
// from the joined text, so the result is never longer than argument and directory together;
// a path below a root keeps that root and, outside the verbatim Windows forms, holds no `.` or
// `..` segment and (POSIX) no doubled separator.
//
// A second normalisation changes nothing, but only for what the program resolves: paths
// joined to its current directory, which is always absolute. Relative text is not stable:
// on Windows x\..\y:. loses x\..\ and leaves y:., a drive-relative path whose `.` the next
// pass removes. So the current directory is made absolute here, the way the system's is.
//
// Input: one byte of choices (bit 0: Windows or POSIX style), the current directory as UTF-16
// code units ended by a zero unit, then the argument.
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/path_resolution.h"
#include "fuzz_input.h"

namespace Tallyroot::fuzz {
namespace {

using platform::PathStyle;

// True when `part` can be had from `whole` by removing characters.
bool isSubsequence(std::u16string_view part, std::u16string_view whole) {
  std::size_t at = 0;
  for (char16_t c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

bool hasDotSegment(std::u16string_view path, std::size_t from, char16_t separator) {
  while (from <= path.size()) {
    std::size_t end = path.find(separator, from);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view segment = path.substr(from, end - from);
    if (segment == u"." || segment == u"..") return true;
    from = end + 1;
  }
  return false;
}

// Where a path below a drive root (C:\) or the POSIX root starts its first name; 0 for a
// path without such a root. UNC roots are left out: their extent depends on the separators
// that follow the server name.
std::size_t anchoredRootLength(std::u16string_view path, PathStyle style) {
  if (style == PathStyle::kPosix) return !path.empty() && path[0] == u'/' ? 1 : 0;
  return path.size() >= 3 && path[1] == u':' && path[2] == u'\\' ? 3 : 0;
}

// What any text keeps through normalisation, absolute or not.
void checkNormalisation(std::u16string_view text, PathStyle style) {
  std::u16string normalised(text);
  normalisePath(normalised, style);
  FUZZ_CHECK(isSubsequence(normalised, text));
}

// The current directory as the system gives it: below a drive root or a UNC root on Windows,
// below / on POSIX.
std::u16string absoluteDirectory(std::u16string directory, PathStyle style) {
  if (style == PathStyle::kPosix) {
    if (directory.empty() || directory[0] != u'/') directory.insert(0, u"/");
  } else if (!(directory.size() >= 3 && directory[1] == u':' && directory[2] == u'\\') &&
             !directory.starts_with(u"\\\\")) {
    directory.insert(0, u"C:\\");
  }
  return directory;
}

void checkResolution(std::u16string_view directory, std::u16string_view argument, PathStyle style) {
  const char16_t separator = pathSeparator(style);
  const std::u16string resolved = resolvePathArgument(argument, directory, style);
  // A drive-relative argument (C:x) is joined to the current directory when that lies on its
  // drive, and to the drive's root otherwise.
  const std::u16string joined = joinToCurrentFolder(argument, CurrentFolders{directory, {}}, style);
  FUZZ_CHECK(resolved.size() <= joined.size());
  FUZZ_CHECK(resolved.size() <= directory.size() + 1 + argument.size());
  FUZZ_CHECK(isSubsequence(resolved, joined));

  std::u16string again = resolved;
  normalisePath(again, style);
  FUZZ_CHECK(again == resolved);

  const std::size_t root = anchoredRootLength(joined, style);
  if (root != 0) {
    FUZZ_CHECK(resolved.size() >= root && resolved.compare(0, root, joined, 0, root) == 0);
    FUZZ_CHECK(!hasDotSegment(resolved, root, separator));
  }
  if (style == PathStyle::kPosix) {
    FUZZ_CHECK(resolved.find(u"//") == std::u16string::npos);
  }
}

}  // namespace
}  // namespace Tallyroot::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tallyroot;
  fuzz::FuzzInput input(data, size);
  const platform::PathStyle style =
      (input.takeByte() & 1) != 0 ? platform::PathStyle::kWindows : platform::PathStyle::kPosix;
  const std::u16string directory = input.takeText(0);
  const std::u16string argument = input.takeRest();
  fuzz::checkNormalisation(directory, style);
  fuzz::checkNormalisation(argument, style);
  fuzz::checkResolution(fuzz::absoluteDirectory(directory, style), argument, style);
  return 0;
}
