// The messages as the Windows build finds them in its own string tables.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "platform/messages.h"

namespace Tallyroot::platform {
namespace {

// Texts at the edges of the string table blocks (ids 96-111, 112-127, 128-143), in German,
// English, French and Italian: an entry skipped too many or too few shows here.
struct EdgeMessage {
  int id;
  std::array<std::u16string_view, 4> texts;
};

const EdgeMessage kEdgeMessages[] = {
    {104,
     {u"nicht genug Parameter", u"not enough parameters", u"paramètres insuffisants",
      u"parametri insufficienti"}},
    {111,
     {u"konnte die Prüfsummendatei nicht anlegen", u"could not create the checksum file",
      u"n’a pas pu créer le fichier de somme de contrôle",
      u"non ha potuto creare il file checksum"}},
    {112,
     {u"Hinweis: die Datei muss vor dem Aufruf gelöscht werden",
      u"Note: the file must be deleted before the call",
      u"Remarque: le fichier doit être supprimé avant l’appel",
      u"Nota: il file deve essere eliminato prima dell’apertura"}},
    {127, {u"nicht gefunden", u"not found", u"pas trouvé", u"non trovato"}},
    {128, {u"fehlgeschlagen", u"failed", u"a échoué", u"non riuscito"}},
};

TEST(Win32Messages, EdgesOfEveryBlockComeFromOneLanguage) {
  int language = -1;
  for (std::size_t k = 0; k < 4; ++k) {
    if (findMessage(104) == kEdgeMessages[0].texts[k]) language = static_cast<int>(k);
  }
  ASSERT_NE(language, -1) << "message 104 is none of the four texts";
  for (const EdgeMessage& edge : kEdgeMessages) {
    EXPECT_EQ(findMessage(edge.id), edge.texts[language]) << "message " << edge.id;
  }
}

TEST(Win32Messages, EveryMessageIsFoundWithoutItsStoredNull) {
  for (int id = 104; id <= 128; ++id) {
    const std::u16string_view text = findMessage(id);
    EXPECT_FALSE(text.empty()) << "message " << id;
    EXPECT_EQ(text.find(u'\0'), std::u16string_view::npos) << "message " << id;
  }
  // Trailing blanks belong to the texts: the name of an element follows them directly.
  EXPECT_EQ(findMessage(115).back(), u' ');
  EXPECT_EQ(findMessage(117).back(), u' ');
}

TEST(Win32Messages, UsageTextStartsWithAnEmptyLineAndEndsWithTwoLineFeeds) {
  const std::u16string_view usage = findMessage(106);
  ASSERT_GE(usage.size(), 3u);
  EXPECT_EQ(usage.front(), u'\n');
  EXPECT_EQ(usage.substr(usage.size() - 2), u"\n\n");
  EXPECT_NE(usage.find(u"Tallyroot.exe <'"), std::u16string_view::npos);
  EXPECT_NE(usage.find(u"[/store '"), std::u16string_view::npos);
  EXPECT_EQ(usage.find(u'\r'), std::u16string_view::npos);
}

TEST(Win32Messages, IdsWithoutAnEntryAreEmpty) {
  // 103 and 142 lie in blocks that exist (142 after the last message, 141); 1000 in a block
  // that does not.
  for (int id : {0, 103, 142, 143, 1000, 65535}) {
    EXPECT_TRUE(findMessage(id).empty()) << "message " << id;
  }
}

}  // namespace
}  // namespace Tallyroot::platform
