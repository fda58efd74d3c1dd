#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tallyroot::platform {

// The progress text cut to fit `columns` terminal cells without wrapping: when it is too
// wide, its middle is replaced by an ellipsis, so that the start (what is being done) and the
// end (the name) stay visible.
std::u16string fitProgressLine(std::u16string_view line, std::size_t columns);

// Terminal cells taken by one code point (2 for East Asian wide characters).
std::size_t cellWidth(char32_t c);

}  // namespace Tallyroot::platform
