// The form of a path that the system takes as written. Given C:\data\aux.txt, the Win32 calls
// would reach the device AUX; given "C:\data\name." they would open C:\data\name; and past 260
// units they fail. Given \\?\C:\data\aux.txt they reach the file of that name. The program's
// own paths are absolute and already normalised (arguments are resolved, names come from
// folder listings), so they can be handed over this way without changing what they name.
#pragma once

#include <string>
#include <string_view>

namespace Tallyroot::platform {

// The \\?\ form of an absolute path: \\?\C:\... for C:\..., \\?\UNC\server\share\... for
// \\server\share\.... Anything else is returned as it is: a path that is verbatim already
// (\\?\, \\.\), a relative or drive-relative one, and one whose text the system would still
// have to normalise (a slash, a doubled separator, a `.` or `..` name), which only the
// ordinary form resolves.
std::wstring verbatimPath(std::u16string_view path);

}  // namespace Tallyroot::platform
