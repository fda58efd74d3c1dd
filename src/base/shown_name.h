// How a name is shown in the program's output: as it is, except for the characters that could
// break a result line or steer a terminal. A control character C0 (a line feed, a carriage
// return, a tab...) is shown as its Unicode control picture, U+2400 + its code (a line feed as
// U+240A, DEL as U+2421); a C1 control character and the line and paragraph separators
// U+2028 and U+2029 as U+FFFD. So a name always stays on its one line and stays readable.
// Lists keep exact names; this applies to text shown to people only.
#pragma once

#include <string>
#include <string_view>

namespace Tallyroot {

void appendShownName(std::u16string& out, std::u16string_view name);

}  // namespace Tallyroot
