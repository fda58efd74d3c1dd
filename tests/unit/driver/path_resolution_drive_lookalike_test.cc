// Found by fuzzing: collapsing `..` can bring a name with a colon in second place ("y:.") to
// the front of relative text, where it reads as a drive-relative path and the next
// normalisation changes it again. Joined to the current directory, which is always absolute,
// such a name must stay a name below it, and a second normalisation must leave it alone.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "driver/path_resolution.h"

namespace Tallyroot {
namespace {

using platform::PathStyle;

TEST(PathResolutionDriveLookalike, NameWithAColonAfterParentStaysBelowTheCurrentDirectory) {
  struct Case {
    std::u16string_view directory;
    std::u16string_view argument;
    std::u16string_view expected;
    PathStyle style;
  };
  const Case cases[] = {
      {uR"(C:\w)", uR"(x\..\y:.)", uR"(C:\w\y:)", PathStyle::kWindows},
      {uR"(C:\w\x)", uR"(..\y:z)", uR"(C:\w\y:z)", PathStyle::kWindows},
      {uR"(C:\x.)", uR"(\..\v:.)", uR"(C:\v:)", PathStyle::kWindows},
      {uR"(\\server\share\x)", uR"(..\y:.)", uR"(\\server\share\y:)", PathStyle::kWindows},
      {u"/w", u"x/../y:.", u"/w/y:.", PathStyle::kPosix},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.argument)));
    const std::u16string resolved = resolvePathArgument(c.argument, c.directory, c.style);
    EXPECT_EQ(resolved, c.expected);
    std::u16string again = resolved;
    normalisePath(again, c.style);
    EXPECT_EQ(again, resolved);
  }
}

}  // namespace
}  // namespace Tallyroot
