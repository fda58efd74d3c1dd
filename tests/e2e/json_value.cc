/*
 * Turns JSON text into JsonValue trees for the end-to-end tests. JsonParser moves one cursor, at_,
 * through a string_view by recursive descent: parseValue looks at the next character and fills the
 * private fields of a fresh JsonValue, which it may do as a friend, and document then requires
 * that nothing but white space follows. A parse fault throws std::runtime_error with the offset
 * and the whole text. The accessors check kind_ before handing out a field, and parseJsonLines
 * splits text ending in line ends and parses each line on its own.
 */
#include "json_value.h"

#include <cmath>
#include <cstdlib>

#include "sandbox.h"

namespace e2e {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  JsonValue document() {
    JsonValue value = parseValue();
    skipSpace();
    // Rejects trailing content: for "1 2", parseValue stops after 1, the space is skipped, and at_
    // is left on '2'.
    if (at_ != text_.size()) fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    // The whole text goes into the message, so a failing test shows the line it could not read.
    throw std::runtime_error("JSON: " + why + " at offset " + std::to_string(at_) +
                             " in: " + std::string(text_));
  }
  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // Past the end it returns '\0', which matches no expected character, so callers fail instead of
  // reading out of range.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++at_;
  }
  void literal(std::string_view word) {
    // substr clamps at the end, so a cut-off "tru" compares unequal and fails.
    if (text_.substr(at_, word.size()) != word) fail("bad literal");
    at_ += word.size();
  }

  JsonValue parseValue() {
    skipSpace();
    JsonValue value;
    // Any other first character goes to parseNumber, which fails with "expected a value" unless it
    // sees a digit or a minus.
    switch (peek()) {
      case '{':
        value.kind_ = JsonValue::Kind::kObject;
        ++at_;
        skipSpace();
        if (peek() == '}') {
          ++at_;
          return value;
        }
        for (;;) {
          skipSpace();
          if (peek() != '"') fail("expected a key");
          std::string key = parseString();
          skipSpace();
          expect(':');
          // emplace returns false on a repeated key, which becomes an error here.
          if (!value.object_.emplace(key, parseValue()).second) fail("duplicate key " + key);
          skipSpace();
          // After a comma the loop demands another key, so {"a":1,} fails with "expected a key".
          if (peek() == ',') {
            ++at_;
            continue;
          }
          expect('}');
          return value;
        }
      case '[':
        value.kind_ = JsonValue::Kind::kArray;
        ++at_;
        skipSpace();
        if (peek() == ']') {
          ++at_;
          return value;
        }
        for (;;) {
          value.array_.push_back(parseValue());
          skipSpace();
          // After a comma another value is required: in [1,] the ']' reaches parseNumber and
          // fails.
          if (peek() == ',') {
            ++at_;
            continue;
          }
          expect(']');
          return value;
        }
      case '"':
        value.kind_ = JsonValue::Kind::kString;
        value.string_ = parseString();
        return value;
      case 't':
        literal("true");
        value.kind_ = JsonValue::Kind::kBool;
        value.boolean_ = true;
        return value;
      case 'f':
        literal("false");
        value.kind_ = JsonValue::Kind::kBool;
        // boolean_ defaults to false, so false only needs its kind.
        return value;
      case 'n':
        literal("null");
        // null keeps the default kind, kNull.
        return value;
      default:
        value.kind_ = JsonValue::Kind::kNumber;
        value.number_ = parseNumber();
        return value;
    }
  }

  double parseNumber() {
    const std::size_t start = at_;
    if (peek() == '-') ++at_;
    // A leading zero stands alone: in [012] the value is 0, and expect(']') then fails on '1'.
    if (peek() == '0') {
      ++at_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++at_;
    } else {
      fail("expected a value");
    }
    if (peek() == '.') {
      ++at_;
      if (!(peek() >= '0' && peek() <= '9')) fail("bad fraction");
      while (peek() >= '0' && peek() <= '9') ++at_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!(peek() >= '0' && peek() <= '9')) fail("bad exponent");
      while (peek() >= '0' && peek() <= '9') ++at_;
    }
    // Only the span already checked reaches strtod; the copy gives it the terminating NUL a view
    // lacks.
    return std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
  }

  unsigned hex4() {
    if (at_ + 4 > text_.size()) fail("short \\u escape");
    unsigned value = 0;
    // Digits are taken most significant first: "00e9" gives 0xE9.
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        fail("bad \\u escape");
      }
    }
    return value;
  }

  std::string parseString() {
    expect('"');
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) fail("unterminated string");
      const char c = text_[at_++];
      if (c == '"') return out;
      // The cast keeps bytes of 0x80 and above from reading as negative, so UTF-8 bytes are copied
      // through while raw control characters are refused.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the very end peeks '\0' and falls to the default case.
      const char escape = peek();
      ++at_;
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = hex4();
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.substr(at_, 2) != "\\u") fail("lone high surrogate");
            at_ += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("bad low surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            fail("lone low surrogate");
          }
          appendUtf8(out, code);
          break;
        }
        default:
          fail("bad escape");
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

const std::string& JsonValue::string() const {
  if (kind_ != Kind::kString) throw std::runtime_error("JSON: not a string");
  return string_;
}
double JsonValue::number() const {
  if (kind_ != Kind::kNumber) throw std::runtime_error("JSON: not a number");
  return number_;
}
bool JsonValue::boolean() const {
  if (kind_ != Kind::kBool) throw std::runtime_error("JSON: not a boolean");
  return boolean_;
}
const std::vector<JsonValue>& JsonValue::array() const {
  if (kind_ != Kind::kArray) throw std::runtime_error("JSON: not an array");
  return array_;
}
const std::map<std::string, JsonValue>& JsonValue::members() const {
  if (kind_ != Kind::kObject) throw std::runtime_error("JSON: not an object");
  return object_;
}
const JsonValue& JsonValue::operator[](const std::string& key) const {
  // members() throws first on a non-object, so the find and end() use the same map.
  const auto found = members().find(key);
  if (found == object_.end()) throw std::runtime_error("JSON: no member " + key);
  return found->second;
}
bool JsonValue::has(const std::string& key) const {
  // Also throws on a non-object rather than returning false.
  return members().count(key) != 0;
}

JsonValue JsonValue::parse(std::string_view text) {
  return JsonParser(text).document();
}

std::vector<JsonValue> parseJsonLines(const std::string& text) {
  std::vector<JsonValue> values;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Text without a final line end is refused. An empty line inside the text reaches parse as an
    // empty view and fails with "expected a value".
    if (end == std::string::npos) throw std::runtime_error("JSON Lines: last line has no line end");
    std::string_view line(text.data() + start, end - start);
    // Drops the CR of a CR LF end before parsing.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    values.push_back(JsonValue::parse(line));
    start = end + 1;
  }
  return values;
}

}  // namespace e2e
