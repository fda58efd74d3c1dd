#include "walk/read_ahead_shedding.h"

#include "checksum/digest_ahead.h"
#include "checksum/file_digest.h"

namespace Tallyroot {

bool shedReadAhead(WalkContext& context) {
  bool released = false;
  // The lister first: it may be handing the digest the files of a folder it just listed.
  if (context.listingAhead && context.listingAhead->stop()) released = true;
  if (context.digest != nullptr) {
    if (DigestAhead* ahead = context.digest->ahead(); ahead != nullptr && ahead->stopWorkers())
      released = true;
  }
  return released;
}

}  // namespace Tallyroot
