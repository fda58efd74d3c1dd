// The message catalogue compiled into the POSIX build and the choice of its language.
#pragma once

namespace Tallyroot::platform {

inline constexpr int kCatalogueFirstId = 104;
inline constexpr int kCatalogueMessageCount = 38;
inline constexpr int kCatalogueLanguageCount = 4;

// The languages of the catalogue, as the first index of kCatalogue.
inline constexpr int kCatalogueEnglish = 0;
inline constexpr int kCatalogueGerman = 1;
inline constexpr int kCatalogueFrench = 2;
inline constexpr int kCatalogueItalian = 3;

// The messages as kCatalogue[language][id - kCatalogueFirstId]; generated at build time from
// resources/catalogue (catalogue_table.cc). The usage text shows the program as "tallyroot" and
// its switches with "-".
extern const char16_t* const kCatalogue[kCatalogueLanguageCount][kCatalogueMessageCount];

// The catalogue language for the values of the environment variables LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG (null when unset). The first of them that is set and not empty decides;
// LANGUAGE is a colon-separated list whose first non-empty entry counts, and a LANGUAGE without
// any entry is passed over. A locale name whose language code ("de" in "de_DE.UTF-8") is de, fr
// or it chooses German, French or Italian; anything else, or nothing set, chooses English.
int catalogueLanguage(const char* language, const char* lcAll, const char* lcMessages,
                      const char* lang);

}  // namespace Tallyroot::platform
