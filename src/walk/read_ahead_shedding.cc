/*
 * Stops the run's read-ahead, if it has one; false when there is none.
 */
#include "walk/read_ahead_shedding.h"

namespace Tallyroot {

bool shedReadAhead(WalkContext& context) {
  return context.readAhead && context.readAhead->stop();
}

}  // namespace Tallyroot
