// Compares the walk with a stored list and writes the new list of the current tree in the
// same walk: the results of a comparison, and line for line the list a store run writes.
#pragma once

#include <string>

#include "actions/list_action.h"

namespace Tallyroot {

class CompareAndStorer final : public ListAction {
 public:
  CompareAndStorer(OutputWriter* writer, platform::File* compareHandle, platform::File* storeHandle,
                   std::u16string storePath, std::u16string comparePath = {})
      : ListAction(writer, compareHandle, storeHandle, std::move(storePath),
                   std::move(comparePath)) {}
};

}  // namespace Tallyroot
