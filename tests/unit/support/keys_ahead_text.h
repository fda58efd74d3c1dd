// The list reader's keys ahead written back as text, "index*path", so that tests compare them
// with the lines they came from.
#pragma once

#include <string>
#include <vector>

#include "actions/list_reader.h"

namespace Tallyroot {

inline std::vector<std::u16string> keysAheadAsText(ListReader& reader) {
  std::vector<ListKey> parsed;
  reader.keysAhead(parsed);
  std::vector<std::u16string> keys;
  for (const ListKey& key : parsed) {
    const std::string index = std::to_string(key.index);
    keys.push_back(std::u16string(index.begin(), index.end()) + u"*" + std::u16string(key.path));
  }
  return keys;
}

}  // namespace Tallyroot
