// The compiled-in message catalogue of the POSIX build and the choice of its language.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/posix/catalogue_language.h"

namespace Tallyroot::platform {
namespace {

// The message ids run without gaps from kCatalogueFirstId, so the last id is the first plus the
// count minus one; the tests walk ids up to and including this value.
constexpr int kLastId = kCatalogueFirstId + kCatalogueMessageCount - 1;
// The id of the usage text, which the tests below check in every language.
constexpr int kUsageId = 106;

// Picks a language's row and, within it, the entry at the id's offset from the first id, so
// kCatalogueFirstId maps to index 0. Nothing is range-checked here: callers pass only ids from
// kCatalogueFirstId to kLastId and languages below kCatalogueLanguageCount.
std::u16string_view message(int language, int id) {
  return kCatalogue[language][id - kCatalogueFirstId];
}

TEST(CatalogueTable, HoldsEveryMessageInEveryLanguage) {
  for (int language = 0; language < kCatalogueLanguageCount; ++language) {
    for (int id = kCatalogueFirstId; id <= kLastId; ++id) {
      // The entry is checked against nullptr before message() builds a string_view from it, and
      // ASSERT ends the test at the first null one, so no view is ever built from a null pointer.
      ASSERT_NE(kCatalogue[language][id - kCatalogueFirstId], nullptr)
          << "language " << language << " id " << id;
      EXPECT_FALSE(message(language, id).empty()) << "language " << language << " id " << id;
    }
  }
}

// The usage text of the Windows build with the program shown as "tallyroot" and every switch
// written with "-". Its first line is empty, it ends with two line feeds, and the /ignoreerror
// description shares the /checksum line.
constexpr std::u16string_view kEnglishPosixUsage =
    u"\n"
    u"Usage:\n"
    u"\n"
    u"  tallyroot <'path'> [-store 'path'] [-compare 'path'] [-hidden] [-system] [-checksum "
    u"'type'] "
    u"[-ignoreerror]\n"
    u"\n"
    u"  'path'            : one or more paths to files or folders to be processed\n"
    u"  -store 'path'     : save checksums (instead of outputting them) so that you\n"
    u"                      can compare them later with compare\n"
    u"  -compare 'path'   : compare checksums with the saved file\n"
    u"  -hidden           : also process hidden files\n"
    u"  -system           : also process system files\n"
    u"  -checksum         : checksum used ('crc', 'md5', 'sha256', 'date' only date or 'none' "
    u"none)  "
    u"-ignoreerror      : ignore file access errors\n"
    u"\n"
    u"Remarks:\n"
    u"\n"
    u"If the output is diverted to a file with > , the program changes the output.\n"
    u"\n"
    u"Examples:\n"
    u"\n"
    u"tallyroot File1.dat -checksum crc\n"
    u"\n"
    u"tallyroot Directory2 -store \"checksum.txt\"\n"
    u"\n"
    u"tallyroot Directory3 -compare \"checksum_old.txt\" -store \"checksum_new.txt\" > "
    u"\"differences.txt\"\n"
    u"\n";

// Compares the whole English usage text, so any change of a blank or a line feed fails here.
TEST(CatalogueTable, EnglishUsageTextIsExact) {
  EXPECT_EQ(message(kCatalogueEnglish, kUsageId), kEnglishPosixUsage);
}

TEST(CatalogueTable, UsageTextsShowThePosixProgramAndSwitches) {
  for (int language = 0; language < kCatalogueLanguageCount; ++language) {
    SCOPED_TRACE(language);
    const std::u16string_view usage = message(language, kUsageId);
    // Exactly one leading line feed: "\n" must match, and "\n\n" must not.
    EXPECT_TRUE(usage.starts_with(u"\n") && !usage.starts_with(u"\n\n"));
    // The text ends with a quote and two line feeds, as the last example line does, which ends in
    // a quoted file name.
    EXPECT_TRUE(usage.ends_with(u"\"\n\n"));
    // Only bare line feeds are allowed; no carriage return or tab may appear.
    EXPECT_EQ(usage.find_first_of(u"\r\t"), std::u16string_view::npos);
    // Every "/" of the Windows text is a switch, and the program is named in lower case only.
    EXPECT_EQ(usage.find(u'/'), std::u16string_view::npos);
    // Searching for the capitalised name is case-sensitive, so the lower-case "tallyroot" found on
    // the next line does not match it.
    EXPECT_EQ(usage.find(u"Tallyroot"), std::u16string_view::npos);
    EXPECT_NE(usage.find(u"\n  tallyroot <'"), std::u16string_view::npos);
  }
}

// Each expected line starts and ends with a line feed, so it has to match a whole line of the
// usage text, not a piece from the middle of a longer one.
TEST(CatalogueTable, UsageTextLinesOfTheOtherLanguages) {
  struct Case {
    int language;
    std::u16string_view line;
  };
  const Case cases[] = {
      {kCatalogueGerman,
       u"\n  tallyroot <'Pfad'> [-store 'Pfad'] [-compare 'Pfad'] [-hidden] [-system] "
       u"[-checksum 'Typ'] [-ignoreerror]\n"},
      {kCatalogueGerman, u"\n  -ignoreerror      : Fehler beim Dateizugriff ignorieren\n"},
      {kCatalogueGerman,
       u"\ntallyroot Ordner3 -compare \"checksum_alt.txt\" -store \"checksum_neu.txt\" > "
       u"\"unterschiede.txt\"\n\n"},
      {kCatalogueFrench,
       u"\n  -compare 'chemin' : comparer les sommes de contrôle avec le fichier "
       u"enregistré\n"},
      {kCatalogueFrench, u"\n  -ignoreerror      : ignorer les erreurs d\u2019accès au fichier\n"},
      {kCatalogueItalian,
       u"\n  -compare 'percorso': confrontare le checksum con il file salvato\n"},
      {kCatalogueItalian, u"\n                       più tardi con compare\n"},
      {kCatalogueItalian, u"\nIgnorare l\u2019errore di accesso al file:\n"},
  };
  for (const Case& c : cases) {
    // Each line is only searched for within its language's usage text; where it appears and what
    // surrounds it are not checked.
    EXPECT_NE(message(c.language, kUsageId).find(c.line), std::u16string_view::npos)
        << "language " << c.language << " lacks " << testing::PrintToString(std::u16string(c.line));
  }
}

// Checks single messages by id in each language. The French and Italian texts use the typographic
// apostrophe U+2019, not ASCII '.
TEST(CatalogueTable, SpotChecks) {
  struct Case {
    int language;
    int id;
    std::u16string_view text;
  };
  const Case cases[] = {
      {kCatalogueEnglish, 105, u"unknown parameter"},
      {kCatalogueEnglish, 111, u"could not create the checksum file"},
      {kCatalogueEnglish, 126, u"finished"},
      {kCatalogueGerman, 105, u"unbekannter Parameter"},
      {kCatalogueGerman, 111, u"konnte die Prüfsummendatei nicht anlegen"},
      {kCatalogueGerman, 126, u"fertig"},
      {kCatalogueFrench, 105, u"paramètre inconnu"},
      {kCatalogueFrench, 111, u"n\u2019a pas pu créer le fichier de somme de contrôle"},
      {kCatalogueFrench, 126, u"Terminé"},
      {kCatalogueItalian, 105, u"parametro ignoto"},
      {kCatalogueItalian, 111, u"non ha potuto creare il file checksum"},
      {kCatalogueItalian, 126, u"pronto"},
      {kCatalogueEnglish, 104, u"not enough parameters"},
      {kCatalogueItalian, 112, u"Nota: il file deve essere eliminato prima dell\u2019apertura"},
      {kCatalogueEnglish, 128, u"failed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message(c.language, c.id), c.text) << "language " << c.language << " id " << c.id;
  }
}

// Ids 115 and 117 must end in exactly one blank: " " matches, "  " fails. Text placed after them
// is then set off by a single space.
TEST(CatalogueTable, ProgressPrefixesEndInABlank) {
  for (int language = 0; language < kCatalogueLanguageCount; ++language) {
    for (int id : {115, 117}) {
      const std::u16string_view text = message(language, id);
      EXPECT_TRUE(text.ends_with(u' ') && !text.ends_with(u"  "))
          << "language " << language << " id " << id;
    }
  }
}

// catalogueLanguage gets the four values as arguments, so these cases do not touch the
// environment. The cases require a two-letter code of any case, either alone or followed by '_' or
// '@'. "DE_de" and "de" give German, while "deu" and "d" give English.
TEST(CatalogueLanguage, FollowsTheLocaleVariables) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, kCatalogueEnglish},
      {"", "", "", "", kCatalogueEnglish},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", kCatalogueGerman},
      {nullptr, nullptr, nullptr, "fr_CA.UTF-8", kCatalogueFrench},
      {nullptr, nullptr, nullptr, "it_CH@euro", kCatalogueItalian},
      {nullptr, nullptr, nullptr, "de", kCatalogueGerman},
      {nullptr, nullptr, nullptr, "DE_de", kCatalogueGerman},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", kCatalogueEnglish},
      {nullptr, nullptr, nullptr, "es_ES.UTF-8", kCatalogueEnglish},
      {nullptr, nullptr, nullptr, "C", kCatalogueEnglish},
      {nullptr, nullptr, nullptr, "deu", kCatalogueEnglish},
      {nullptr, nullptr, nullptr, "d", kCatalogueEnglish},
      // The order: LANGUAGE, LC_ALL, LC_MESSAGES, LANG; the first set and non-empty one decides,
      // even when it names a language the catalogue lacks.
      {"it", "fr_FR.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", kCatalogueItalian},
      {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", kCatalogueFrench},
      {"", "", "de_DE.UTF-8", "it_IT.UTF-8", kCatalogueGerman},
      {nullptr, "C.UTF-8", nullptr, "de_DE.UTF-8", kCatalogueEnglish},
      {"en", nullptr, nullptr, "fr_FR.UTF-8", kCatalogueEnglish},
      // LANGUAGE is a list: its first non-empty entry counts; without entries it is passed over.
      {"fr:de", nullptr, nullptr, nullptr, kCatalogueFrench},
      {"en_GB:de", nullptr, nullptr, nullptr, kCatalogueEnglish},
      {":de_AT", nullptr, nullptr, nullptr, kCatalogueGerman},
      {":", nullptr, nullptr, "it_IT.UTF-8", kCatalogueItalian},
  };
  for (const Case& c : cases) {
    // An unset variable is printed as unset; a set one, even an empty one, is printed in quotes,
    // so "" and unset can be told apart in a failure.
    auto show = [](const char* value) { return value ? '"' + std::string(value) + '"' : "unset"; };
    EXPECT_EQ(catalogueLanguage(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << "LANGUAGE " << show(c.language) << ", LC_ALL " << show(c.lcAll) << ", LC_MESSAGES "
        << show(c.lcMessages) << ", LANG " << show(c.lang);
  }
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment : public testing::Test {
 protected:
  // Listed in the order of precedence used by the cases above; saved_ uses the same indexes.
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  // Each variable's value is saved before it is removed. Every test starts with none of the four
  // set, which gives English, as the first check of the next test expects.
  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      const char* value = std::getenv(kNames[i]);
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(kNames[i]);
    }
  }
  // A variable that was unset before the test is unset again rather than set to an empty value,
  // since an empty variable and an unset one are separate cases above.
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  std::optional<std::string> saved_[4];
};

// Each setenv adds a variable of higher precedence: LANG gives German, LC_MESSAGES then gives
// Italian, and LANGUAGE then gives French. Because the answers change between calls, the language
// is not fixed at the first call.
TEST_F(LocaleEnvironment, FindMessageUsesTheEnvironmentsLanguage) {
  EXPECT_EQ(findMessage(126), u"finished");
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(findMessage(126), u"fertig");
  setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
  EXPECT_EQ(findMessage(126), u"pronto");
  setenv("LANGUAGE", "fr", 1);
  EXPECT_EQ(findMessage(104), u"paramètres insuffisants");
  EXPECT_EQ(findMessage(128), u"a échoué");
}

// LANG is set so that a row other than English is used. The ids on each side of the valid range,
// together with -1, 0 and 1000, must all give an empty text.
TEST_F(LocaleEnvironment, FindMessageGivesNothingForUnknownIds) {
  setenv("LANG", "de_DE.UTF-8", 1);
  for (int id : {-1, 0, kCatalogueFirstId - 1, kLastId + 1, 1000}) {
    EXPECT_TRUE(findMessage(id).empty()) << id;
  }
}

}  // namespace
}  // namespace Tallyroot::platform
