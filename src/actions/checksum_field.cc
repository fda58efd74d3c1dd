/*
 * Writes and recognizes the checksum field of a file line as the type's entry in kChecksumTypes
 * sets it: digest words in lowercase hex, two hex times, or nothing. The fits functions check a
 * stored field against the same rules that the append functions write, and otherStoredType uses
 * them to find which type a line was stored with.
 */
#include "actions/checksum_field.h"

#include "actions/list_line.h"
#include "base/catalogue.h"
#include "base/format.h"

namespace Tallyroot {
namespace {

bool isHex(char16_t c) {
  // Only lowercase letters, as "%08x" writes them; 'A' to 'F' fail.
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

bool hexRun(std::u16string_view text, std::size_t minimum, std::size_t maximum) {
  // The length is checked before the characters, so an empty run fails whenever the minimum is
  // above zero.
  if (text.size() < minimum || text.size() > maximum) return false;
  for (char16_t c : text) {
    if (!isHex(c)) return false;
  }
  return true;
}

// The words of a digest, each "%08x", the type's separator between them.
void appendWords(std::u16string& out, const ChecksumTypeInfo& entry,
                 const std::uint32_t* checksum) {
  for (std::size_t word = 0; word < entry.words; ++word) {
    if (word != 0) out.append(entry.wordSeparator);
    appendFormatted(out, u"%08x", {checksum[word]});
  }
}

// The words as appendWords writes them: lowercase hexadecimal only.
bool fitsWords(const ChecksumTypeInfo& entry, std::u16string_view field) {
  const std::size_t separator = entry.wordSeparator.size();
  // The length must match exactly, so every word sits at a fixed offset. With a one-unit
  // separator, for example, word 2 starts at 2 * 9 = 18.
  if (field.size() != longestFieldUnits(entry)) return false;
  for (std::size_t word = 0; word < entry.words; ++word) {
    const std::size_t start = word * (8 + separator);
    if (!hexRun(field.substr(start, 8), 8, 8)) return false;
    // The last word has no separator after it, so none is checked.
    if (word + 1 < entry.words && field.substr(start + 8, separator) != entry.wordSeparator)
      return false;
  }
  return true;
}

// "%I64x,%I64x": creation and modification time.
bool fitsTimes(std::u16string_view field) {
  // The first separator splits the field, and each half must hold 1 to 16 hex digits, as "%I64x"
  // writes a 64-bit value. So "0,1f" fits and ",1f" does not.
  const std::size_t comma = field.find(kTimesSeparator);
  return comma != std::u16string_view::npos && hexRun(field.substr(0, comma), 1, 16) &&
         hexRun(field.substr(comma + 1), 1, 16);
}

}  // namespace

void appendStoredField(std::u16string& line, ChecksumType type, const ElementRecord& record,
                       const std::uint32_t* checksum) {
  const ChecksumTypeInfo& entry = checksumTypeInfo(type);
  // A type without a field adds not even the separator.
  if (entry.form == ChecksumForm::kNothing) return;
  line.push_back(kFieldSeparator);
  if (entry.form == ChecksumForm::kWords) {
    appendWords(line, entry, checksum);
  } else {
    appendFormatted(line, u"%I64x,%I64x",
                    {record.ftCreationTime.ticks(), record.ftLastWriteTime.ticks()});
  }
}

void appendShownField(std::u16string& text, ChecksumType type, const ElementRecord& record,
                      const std::uint32_t* checksum) {
  const ChecksumTypeInfo& entry = checksumTypeInfo(type);
  if (entry.form == ChecksumForm::kWords) {
    appendFormatted(text, u" -> %s: ", {message(kMsgChecksum)});
    appendWords(text, entry, checksum);
  } else if (entry.form == ChecksumForm::kTimes) {
    appendFormatted(text, u" -> %s: %I64x -> %s: %I64x",
                    {message(kMsgCreated), record.ftCreationTime.ticks(), message(kMsgModified),
                     record.ftLastWriteTime.ticks()});
  }
}

bool fitsChecksumField(ChecksumType type, std::u16string_view field, bool present) {
  const ChecksumTypeInfo& entry = checksumTypeInfo(type);
  switch (entry.form) {
    case ChecksumForm::kNothing:
      // Fits only a line that ends after the length.
      return !present;
    case ChecksumForm::kWords:
      return present && fitsWords(entry, field);
    case ChecksumForm::kTimes:
      return present && fitsTimes(field);
  }
  return false;
}

std::optional<ChecksumType> otherStoredType(std::u16string_view fileLine, ChecksumType runType) {
  const ListLineText line = splitListLine(fileLine);
  if (!line.hasKeyEnd) return std::nullopt;
  // A field that fits the run's own type is never reported, even when another type would fit too.
  if (fitsChecksumField(runType, line.field, line.hasField)) return std::nullopt;
  // The forms exclude one another, so the order in which they are tried does not matter.
  for (const ChecksumTypeInfo& other : kChecksumTypes) {
    if (fitsChecksumField(other.type, line.field, line.hasField)) return other.type;
  }
  return std::nullopt;
}

}  // namespace Tallyroot
