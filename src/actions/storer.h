// The action of a run with a list to store and none to compare: one line per visited
// element, in walk order; nothing on standard output but errors.
#pragma once

#include <string>

#include "actions/list_action.h"

namespace Tallyroot {

class Storer final : public ListAction {
 public:
  Storer(OutputWriter* writer, platform::File* storeHandle, std::u16string storePath)
      : ListAction(writer, nullptr, storeHandle, std::move(storePath)) {}
};

}  // namespace Tallyroot
