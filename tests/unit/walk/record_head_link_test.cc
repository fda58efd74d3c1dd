// Which reparse points the walk takes for links (-nofollow): symbolic links and junctions,
// and Wine's untagged links, but not other reparse points such as cloud placeholders; the
// walk's records, which keep no reparse tag, tell the same.
#include <gtest/gtest.h>

#include "base/element_record.h"
#include "platform/record_head.h"
#include "walk/directory_parser.h"

namespace Tallyroot {
namespace {

struct LinkCase {
  std::uint32_t attributes;
  std::uint32_t tag;
  bool link;
};

TEST(RecordHeadLink, ReparseTagsThatAreLinks) {
  using namespace platform;
  const LinkCase cases[] = {
      {kAttributeDirectory, 0, false},
      {kAttributeDirectory, kReparseTagSymlink, false},  // a tag without the attribute
      {kAttributeDirectory | kAttributeReparsePoint, kReparseTagSymlink, true},
      {kAttributeDirectory | kAttributeReparsePoint, kReparseTagMountPoint, true},
      {kAttributeDirectory | kAttributeReparsePoint, 0, true},
      {kAttributeDirectory | kAttributeReparsePoint, 0x9000601A, false},  // a cloud folder
      {kAttributeReparsePoint, kReparseTagSymlink, true},
  };
  for (const LinkCase& c : cases) {
    RecordHead head;
    head.dwFileAttributes = c.attributes;
    head.dwReserved0 = c.tag;
    EXPECT_EQ(head.isLink(), c.link) << std::hex << c.attributes << " " << c.tag;
    // Only a link to a folder is left unentered, and only with -nofollow.
    const bool folderLink = c.link && head.isDirectory();
    EXPECT_EQ(isUnfollowedLink(head, kEnumNoFollow), folderLink);
    EXPECT_FALSE(isUnfollowedLink(head, kEnumFiles | kEnumFolders | kEnumSystem));

    ElementHead kept;
    kept.takeFrom(head);
    EXPECT_EQ(kept.isLink(), c.link) << std::hex << c.attributes << " " << c.tag;
    EXPECT_EQ(kept.isDirectory(), head.isDirectory());
    EXPECT_EQ(isUnfollowedLink(kept, kEnumNoFollow), folderLink);
  }
}

}  // namespace
}  // namespace Tallyroot
