// The action of a run with a list to compare and none to store: reports every element that
// is new, missing or modified, and every file whose checksum cannot be computed.
#pragma once

#include "actions/list_action.h"

namespace Tallyroot {

class Comparer final : public ListAction {
 public:
  Comparer(OutputWriter* writer, platform::File* compareHandle)
      : ListAction(writer, compareHandle, nullptr, u"") {}
};

}  // namespace Tallyroot
