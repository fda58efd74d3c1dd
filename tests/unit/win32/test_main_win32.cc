// The entry point of the Windows unit tests: like the program, they start at wmain and run
// under the user's default locale, which decides the case folding of names.
#include <gtest/gtest.h>

#include "platform/locale.h"

int wmain(int argc, wchar_t** argv) {
  Tallyroot::platform::selectUserLocale();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
