// Characters that a platform carries in names under another code unit.
#pragma once

namespace Tallyroot::platform {

// The control character (1 to 0x1F) that a code unit of a decoded name stands for, or 0 when
// it stands for none. On POSIX a name's control characters are decoded to U+F000 + their code,
// so that they cannot break a list line; a Windows name cannot hold any.
char16_t controlCharacterInName(char16_t unit);

}  // namespace Tallyroot::platform
