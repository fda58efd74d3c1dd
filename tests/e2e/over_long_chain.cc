/*
 * Nests 200-byte folders below `hostFolder` through descriptors, one level at a time, until the
 * path string reaches 33,000 bytes, so whole-path calls cannot reach the deepest.
 */
#include "over_long_chain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {

void makeOverLongChainBelow(const std::string& hostFolder) {
  int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0) << hostFolder;
  const std::string level(200, 'n');
  std::string deepest = hostFolder;
  // Each pass adds 201 bytes, a slash and the name.
  while (deepest.size() < 33000) {
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    deepest += "/" + level;
  }
  ::close(fd);
}

}  // namespace e2e
