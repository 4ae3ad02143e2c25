/*
 * Checks the built-in table of named English texts, lookup of a text by name regardless of case
 * with a fallback message for unknown names, and replacing texts with translations and bringing
 * the English back. It also checks the language manager's fallback for a language it cannot switch
 * to, and the way MessageFormat::Format fills placeholders.
 */
#include "i18n/core/LocalizedConstants.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/MessageFormat.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(LocalizedConstants, TableHoldsTheTwentySixNamedTexts)
{
    const auto& table = LocalizedConstants::builtIn();
    // The count is pinned, so adding or removing a named text means changing this number and the
    // 26 in the uniqueness check below.
    ASSERT_EQ(table.size(), 26u);
    QSet<QString> names;
    for (const auto& entry : table) {
        // Names are lowered before they are inserted, so two names that differ only in case
        // collapse into one entry and leave the set smaller than the table.
        names.insert(QString::fromLatin1(entry.name).toLower());
        EXPECT_NE(QString::fromUtf8(entry.english), QString()) << entry.name;
    }
    EXPECT_EQ(names.size(), 26) << "names must be unique without regard to case";
}

TEST(LocalizedConstants, LookupIgnoresCaseAndKeepsTextsExact)
{
    LocalizedConstants constants;
    EXPECT_EQ(constants.text(QStringLiteral("sapplymessage")),
              QStringLiteral("Apply page change?"));
    EXPECT_EQ(
        constants.text(QStringLiteral("SErrorCopyStamp")),
        QStringLiteral("Can`t copy file to stamps folder... Check user right and permissions!"));
    // The trailing blank belongs to the built-in text; lookup must not trim it.
    EXPECT_TRUE(constants.text(QStringLiteral("SStartCPError")).endsWith(QLatin1Char(' ')));
    // An unknown name yields a message that quotes the name instead of an empty string.
    EXPECT_EQ(constants.text(QStringLiteral("NoSuchName")),
              QStringLiteral("Constant \"NoSuchName\" not found"));
}

TEST(LocalizedConstants, TranslationsReplaceAndRestore)
{
    LocalizedConstants constants;
    constants.setText(QStringLiteral("SPAGE"), QStringLiteral("Seite"));
    // A name outside the table must not disturb the known texts; nothing later is checked for it.
    constants.setText(QStringLiteral("Unknown"), QStringLiteral("ignored"));
    EXPECT_EQ(constants.text(QStringLiteral("SPage")), QStringLiteral("Seite"));
    constants.restoreBuiltIn();
    EXPECT_EQ(constants.text(QStringLiteral("SPage")), QStringLiteral("Page"));
}

TEST(LanguageManager, UnknownLanguageFallsBackToBuiltIn)
{
    auto& manager = LanguageManager::instance();
    // The manager is expected to stay on the built-in language rather than switch to this id.
    manager.setCurrentLanguage(1049);
    EXPECT_EQ(manager.currentLanguage(), LanguageManager::kBuiltInLanguage);
    EXPECT_EQ(LangConst(QStringLiteral("SLayer")), QStringLiteral("Layer"));
}

TEST(MessageFormat, FillsPlaceholdersInOrder)
{
    struct Case
    {
        const char* pattern;
        QVariantList args;
        const char* expected;
    };
    // %s and %S both take string arguments, %d takes numbers, %% gives one percent sign, a
    // placeholder without an argument becomes empty ("missing %s and %d" with no arguments gives
    // "missing  and "), and a lone trailing % stays as it is.
    const std::vector<Case> cases{
        {"Send message error: \"%s\". Check mail settings!",
         {QStringLiteral("timeout")},
         "Send message error: \"timeout\". Check mail settings!"},
        {"Rectangle: (x=%d, y=%d, w=%d ,h=%d)", {1, 2, 3, 4}, "Rectangle: (x=1, y=2, w=3 ,h=4)"},
        {"File \"%S\" already exists.",
         {QStringLiteral("a.bmp")},
         "File \"a.bmp\" already exists."},
        {"100%% sure %s", {QStringLiteral("x")}, "100% sure x"},
        {"missing %s and %d", {}, "missing  and "},
        {"trailing %", {}, "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageFormat::Format(QString::fromUtf8(c.pattern), c.args),
                  QString::fromUtf8(c.expected))
            << c.pattern;
}
