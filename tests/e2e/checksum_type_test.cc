// A list stored with one checksum type and compared with another is refused once, naming both
// types, instead of reporting every file as modified.
#include <gtest/gtest.h>

#include "sandbox.h"

namespace e2e {
namespace {

class ChecksumTypeTest : public Sandbox {};

TEST_F(ChecksumTypeTest, ListOfAnotherTypeIsRefusedNamingBoth) {
  writeFile("t/a.txt", "abc");
  writeFile("t/sub/b.txt", "123");
  const std::vector<std::string> types = {"crc", "md5", "sha256", "date", "none"};
  for (const std::string& stored : types) {
    const std::string list = stored + ".lst";
    ASSERT_EQ(run({"t", sw("checksum"), stored, sw("store"), list}).exitCode, 0);
  }
  for (const std::string& stored : types) {
    for (const std::string& current : types) {
      const RunResult result =
          run({"t", sw("checksum"), current, sw("compare"), stored + ".lst", sw("status")});
      if (stored == current) {
        EXPECT_EQ(result.exitCode, 0) << stored;
        EXPECT_EQ(result.out, "") << stored;
      } else {
        EXPECT_EQ(result.exitCode, 255) << stored << " with " << current;
        EXPECT_EQ(result.out,
                  "the checksum list was stored with another checksum type\n"
                  "   in the list: '" +
                      stored + "'\n   in this run: '" + current + "'\n")
            << stored << " with " << current;
      }
    }
  }
}

}  // namespace
}  // namespace e2e
