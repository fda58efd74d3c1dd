/*
 * Tests appendShownName, which appends a name to existing text with its control characters made
 * visible so that it cannot break a line. C0 controls and DEL become their Control Pictures
 * symbols, while C1 controls and U+2028/U+2029 become U+FFFD. Also tests ShownName, which applies
 * the same rule through formatInto's %s while plain text arguments pass through unchanged.
 */
#include "base/shown_name.h"

#include <string>

#include <gtest/gtest.h>

#include "base/format.h"
#include "support/readable_text.h"

namespace Tallyroot {
namespace {

TEST(ShownName, ControlCharactersBecomeVisibleAndNeverBreakALine) {
  struct ShownCase {
    std::u16string_view name;
    std::u16string_view shown;
  };
  const ShownCase cases[] = {
      {u"plain name.txt", u"plain name.txt"},
      {u"\u00e9t\u00e9 \u4e2d\U0001F600", u"\u00e9t\u00e9 \u4e2d\U0001F600"},
      {u"new\n[-] keep.txt", u"new\u240a[-] keep.txt"},
      {u"cr\rlf\r\n", u"cr\u240dlf\u240d\u240a"},
      {u"tab\tbell\a", u"tab\u2409bell\u2407"},
      {u"\x1b[31mred", u"\u241b[31mred"},
      {u"\x01\x1f", u"\u2401\u241f"},
      {u"del\x7f", u"del\u2421"},
      {u"next line\u0085c1\u009b", u"next line\ufffdc1\ufffd"},
      {u"line\u2028para\u2029", u"line\ufffdpara\ufffd"},
      // Characters around the ranges stay as they are.
      {u" ~\u00a0\u2027\u202a\u2400", u" ~\u00a0\u2027\u202a\u2400"},
  };
  for (const ShownCase& c : cases) {
    // The "> " prefix must survive, which proves the name is appended rather than assigned.
    std::u16string out = u"> ";
    appendShownName(out, c.name);
    EXPECT_EQ(out, u"> " + std::u16string(c.shown)) << readable(c.name);
  }
}

TEST(ShownName, FormatShowsNamesByTheRuleAndOtherTextAsItIs) {
  std::u16string out;
  ASSERT_GT(formatInto(out, u"[+] %s\n", {ShownName{u"a\nb"}}), 0);
  EXPECT_EQ(out, u"[+] a\u240ab\n");
  // A plain string argument keeps its newline, and only the ShownName argument is rewritten.
  ASSERT_GT(formatInto(out, u"%s|%s", {u"a\nb", ShownName{u"c\td"}}), 0);
  EXPECT_EQ(out, u"a\nb|c\u2409d");
  // A name is text: it does not stand for a number.
  EXPECT_EQ(formatInto(out, u"%i", {ShownName{u"1"}}), -1);
}

}  // namespace
}  // namespace Tallyroot
