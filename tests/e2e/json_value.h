// A small, strict JSON parser (RFC 8259) for the tests that read -json output: every line must
// parse as one complete value, or the test fails with the reason. Strings come back as UTF-8;
// \u escapes, surrogate pairs included, are decoded, and a lone surrogate is an error.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class JsonValue {
 public:
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

  Kind kind() const { return kind_; }
  bool isObject() const { return kind_ == Kind::kObject; }
  const std::string& string() const;
  double number() const;
  bool boolean() const;
  const std::vector<JsonValue>& array() const;
  // The member `key` of an object; throws when there is none.
  const JsonValue& operator[](const std::string& key) const;
  bool has(const std::string& key) const;
  const std::map<std::string, JsonValue>& members() const;

  // Parses `text` as exactly one value (white space around it allowed); throws
  // std::runtime_error with the position on any fault.
  static JsonValue parse(std::string_view text);

 private:
  friend class JsonParser;
  Kind kind_ = Kind::kNull;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> array_;
  std::map<std::string, JsonValue> object_;
};

// Every line of `text` (LF or CR LF ends) parsed; an empty text gives none.
std::vector<JsonValue> parseJsonLines(const std::string& text);

}  // namespace e2e
