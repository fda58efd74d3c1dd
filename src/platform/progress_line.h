// The progress text cut to the console's width, used by both platforms' consoles. Pure text
// handling, free of any system header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tallyroot::platform {

// The progress text cut to fit `columns` console cells without wrapping: when it is too
// wide, its middle is replaced by an ellipsis, so that the start (what is being done) and the
// end (the name) stay visible.
std::u16string fitProgressLine(std::u16string_view line, std::size_t columns);

// Console cells taken by one code point (2 for East Asian wide characters).
std::size_t cellWidth(char32_t c);

}  // namespace Tallyroot::platform
