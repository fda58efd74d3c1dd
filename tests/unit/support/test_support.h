// Shared by the unit tests: a standard output that records what a run writes, ASCII text to
// and from UTF-16, and element records built in a buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/element_record.h"
#include "platform/standard_output.h"

namespace Tallyroot::testing_support {

// Appends every result to `events`; a terminal or a redirection, as the test chooses.
class RecordingOutput : public platform::StandardOutput {
 public:
  RecordingOutput(std::u16string& events, bool terminal) : events_(events), terminal_(terminal) {}
  bool isCharacterDevice() const override { return terminal_; }
  void write(std::u16string_view text) override { events_ += text; }
  void flush() override {}
  bool failed() const override { return false; }
  platform::ErrorCode error() const override { return platform::kErrorSuccess; }

 private:
  std::u16string& events_;
  bool terminal_;
};

// ASCII as it stands, every other code unit as '?', for readable failure messages.
inline std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c < 0x80 ? c : '?');
  return out;
}

// ASCII text as UTF-16, one code unit a character: for building lines and names.
inline std::u16string ascii(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

// An element record in a buffer: the head, then the path.
class Element {
 public:
  Element(std::u16string_view name, std::uint64_t size, bool folder = false) {
    storage_.resize(64 + name.size() * 2 + 2);
    record_ = reinterpret_cast<ElementRecord*>(storage_.data());
    *static_cast<ElementHead*>(record_) = ElementHead{};
    record_->dwFileAttributes = folder ? platform::kAttributeDirectory : platform::kAttributeNormal;
    record_->setSize(size);
    std::memcpy(record_->name(), name.data(), name.size() * 2);
    record_->name()[name.size()] = 0;
  }
  const ElementRecord& record() const { return *record_; }

 private:
  std::vector<std::uint64_t> storage_;  // aligned like the arena
  ElementRecord* record_;
};

}  // namespace Tallyroot::testing_support
