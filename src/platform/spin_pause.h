// A pause inside a loop that spins on a value another thread will change: it tells the
// processor so (PAUSE on x86), which saves power and lets the other hyperthread of the core
// run; elsewhere the loop just goes round.
#pragma once

namespace Tallyroot::platform {

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace Tallyroot::platform
