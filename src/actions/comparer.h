// The action of a run with a list to compare and none to store: reports every element that
// is new, missing or modified, and every file whose checksum cannot be computed.
#pragma once

#include <string>

#include "actions/list_action.h"

namespace Tallyroot {

class Comparer final : public ListAction {
 public:
  // `comparePath` is the stored list's name as the user gave it, for the messages about it.
  Comparer(OutputWriter* writer, platform::File* compareHandle, std::u16string comparePath = {})
      : ListAction(writer, compareHandle, nullptr, u"", std::move(comparePath)) {}
};

}  // namespace Tallyroot
