// A stored list for the reader's tests: `bytes` written to a temporary file of their own and
// opened as the program opens a list to compare with; the file is removed again at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace Tallyroot {

class ListFile {
 public:
  explicit ListFile(std::string_view bytes) {
    static std::mt19937 names{std::random_device{}()};
    path_ = testing::TempDir() + "tallyroot_list_" + std::to_string(names()) + ".txt";
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    platform::ErrorCode error = 0;
    file_ = platform::File::openForReading(std::u16string(path_.begin(), path_.end()),
                                           platform::Sharing::kExclusive, error);
    EXPECT_TRUE(file_.isOpen()) << "cannot open " << path_ << ": " << error;
  }
  ~ListFile() {
    file_.close();
    std::remove(path_.c_str());
  }
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  platform::File* file() { return &file_; }

 private:
  std::string path_;
  platform::File file_;
};

}  // namespace Tallyroot
