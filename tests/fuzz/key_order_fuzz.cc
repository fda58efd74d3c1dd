// The merge walks the stored list and the tree in one pass; that only works when the order of
// list keys is a strict weak order. This target takes three keys (as a damaged or foreign list
// may hold them) and checks that the order is reflexive, antisymmetric and transitive, for
// the order itself and for the equivalence it names (keys that differ only in case).
//
// Input: three keys as UTF-16 code units, separated by '|' units (a key ends at the first '|'
// of its line, so no key holds one).
#include <cstdint>
#include <string>

#include "actions/list_line.h"
#include "fuzz_input.h"

namespace Tallyroot::fuzz {
namespace {

KeyOrder mirrored(KeyOrder order) {
  if (order == KeyOrder::kCurrentFirst) return KeyOrder::kStoredFirst;
  if (order == KeyOrder::kStoredFirst) return KeyOrder::kCurrentFirst;
  return KeyOrder::kSame;
}

// -1, 0 or 1 for a before, the same as, or after b.
int order(const std::u16string& a, const std::u16string& b) {
  const KeyOrder forward = compareKeys(a, b);
  FUZZ_CHECK(compareKeys(b, a) == mirrored(forward));
  return forward == KeyOrder::kCurrentFirst ? -1 : forward == KeyOrder::kSame ? 0 : 1;
}

void checkTriple(const std::u16string& a, const std::u16string& b, const std::u16string& c) {
  const int ab = order(a, b);
  const int bc = order(b, c);
  const int ac = order(a, c);
  // a <= b <= c gives a <= c, strictly when either step is strict; a == b == c gives a == c.
  if (ab <= 0 && bc <= 0) FUZZ_CHECK(ac <= 0 && (ac < 0 || (ab == 0 && bc == 0)));
  if (ab >= 0 && bc >= 0) FUZZ_CHECK(ac >= 0 && (ac > 0 || (ab == 0 && bc == 0)));
}

}  // namespace
}  // namespace Tallyroot::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tallyroot;
  fuzz::FuzzInput input(data, size);
  const std::u16string a = input.takeText(u'|');
  const std::u16string b = input.takeText(u'|');
  const std::u16string c = input.takeText(u'|');
  for (const std::u16string* key : {&a, &b, &c}) {
    FUZZ_CHECK(compareKeys(*key, *key) == KeyOrder::kSame);
  }
  // Every arrangement of the three: a fault may show in only one of them.
  fuzz::checkTriple(a, b, c);
  fuzz::checkTriple(a, c, b);
  fuzz::checkTriple(b, a, c);
  fuzz::checkTriple(b, c, a);
  fuzz::checkTriple(c, a, b);
  fuzz::checkTriple(c, b, a);
  return 0;
}
