// The messages of the POSIX build: the compiled-in catalogue in the language that the
// environment's locale variables name.
#include <cstdlib>
#include <string_view>

#include "platform/messages.h"
#include "platform/posix/catalogue_language.h"

namespace Tallyroot::platform {
namespace {

bool isSet(const char* value) {
  return value != nullptr && *value != '\0';
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first non-empty entry of a colon-separated list such as "fr_FR:de"; empty if none.
std::string_view firstListEntry(std::string_view list) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty() || colon == std::string_view::npos) return entry;
    list.remove_prefix(colon + 1);
  }
  return {};
}

// The catalogue language of one locale name, judged by the letters it starts with: "de_DE.UTF-8",
// "de@euro" and "DE" are German, "deu" and "C" are not.
int languageOfLocale(std::string_view locale) {
  std::size_t length = 0;
  while (length < locale.size() && isAsciiLetter(locale[length])) ++length;
  if (length != 2) return kCatalogueEnglish;
  const char code[] = {asciiLower(locale[0]), asciiLower(locale[1]), '\0'};
  const std::string_view languageCode(code);
  if (languageCode == "de") return kCatalogueGerman;
  if (languageCode == "fr") return kCatalogueFrench;
  if (languageCode == "it") return kCatalogueItalian;
  return kCatalogueEnglish;
}

}  // namespace

int catalogueLanguage(const char* language, const char* lcAll, const char* lcMessages,
                      const char* lang) {
  if (isSet(language)) {
    const std::string_view entry = firstListEntry(language);
    if (!entry.empty()) return languageOfLocale(entry);
  }
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (isSet(value)) return languageOfLocale(value);
  }
  return kCatalogueEnglish;
}

std::u16string_view findMessage(int id) {
  if (id < kCatalogueFirstId || id >= kCatalogueFirstId + kCatalogueMessageCount) return {};
  // Read on every call rather than cached: the messages are loaded once at start anyway, and
  // the answer then always matches the environment of the moment.
  const int language = catalogueLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                         std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  return kCatalogue[language][id - kCatalogueFirstId];
}

}  // namespace Tallyroot::platform
