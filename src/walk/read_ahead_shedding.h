// When the process runs out of descriptors or memory, what reads ahead of the walk gives up
// what it holds, so that the walk can go on alone.
#pragma once

#include "walk/walk_context.h"

namespace Tallyroot {

// Ends the lister and the digest workers of the run and closes the folders they keep open.
// True when anything was let go: an open that failed for want of descriptors is then worth
// trying again. The walk's thread.
bool shedReadAhead(WalkContext& context);

}  // namespace Tallyroot
