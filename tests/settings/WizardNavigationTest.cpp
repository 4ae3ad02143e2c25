// The start configuration wizard driven without a screen: the page order for
// each relay, Cancel with its question, storing on OK, the import of a
// configuration text, and a language switch that keeps the relay choice.
#include "settings/core/TIni.h"
#include "settings/ui/TFaxStartConfigFTForm.h"
#include "settings/ui/TFaxStartConfigForm.h"
#include "settings/ui/WizardPicture.h"

#include "crypto/core/CryptoUtils.h"
#include "i18n/core/LanguageManager.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Loads settings from an empty list, so every field takes the value TIni gives an absent key;
// later tests expect these, such as port 25, SSL port 465, FontSize 12 and HistoryCount 20.
TIni defaults()
{
    TIni settings;
    settings.LoadFromStrings({});
    return settings;
}

// One row of the relay test: the index set in cbEMailSendMethod and the page names expected from
// SelLang to Finish.
struct RelayCase
{
    const char* name;
    int relay;
    QStringList forward; // pages visited by Next from SelLang
};

class WizardNavigation : public ::testing::TestWithParam<RelayCase>
{
};

// Walks forward with Next to Finish recording page names, then back with Prev to SelLang; the
// backward trail reversed must equal the forward one, so both directions visit the same pages for
// each relay.
TEST_P(WizardNavigation, NextAndPrevFollowTheRelay)
{
    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    // The relay is chosen on the first page, before any Next, so it decides from the start which
    // pages follow.
    wizard.cbEMailSendMethod->setCurrentIndex(GetParam().relay);

    QStringList visited{wizard.ActivePageName()};
    // Prev is disabled on SelLang; every later page checked here has both buttons enabled.
    EXPECT_FALSE(wizard.btPrev->isEnabled());
    while (wizard.ActivePageName() != "Finish") {
        wizard.btNext->click();
        visited << wizard.ActivePageName();
        EXPECT_TRUE(wizard.btPrev->isEnabled());
        EXPECT_TRUE(wizard.btNext->isEnabled());
    }
    EXPECT_EQ(visited, GetParam().forward);

    QStringList back{wizard.ActivePageName()};
    while (wizard.ActivePageName() != "SelLang") {
        wizard.btPrev->click();
        back << wizard.ActivePageName();
    }
    // The trail was collected from Finish back to SelLang, so it is reversed before the
    // comparison.
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, GetParam().forward);
    wizard.btPrev->click(); // disabled on the first page: stays
    EXPECT_EQ(wizard.ActivePageName(), "SelLang");
}

// Relay 0 skips EmailServer2 and reaches Finish in three steps; relays 1 and 2 pass through it in
// four.
const RelayCase kRelayCases[] = {
    {"MailClient", 0, {"SelLang", "ClientInfo", "EmailServer1", "Finish"}},
    {"Internal", 1, {"SelLang", "ClientInfo", "EmailServer1", "EmailServer2", "Finish"}},
    {"MessageFile", 2, {"SelLang", "ClientInfo", "EmailServer1", "EmailServer2", "Finish"}},
};

// The lambda names each instance after its row, e.g.
// Relays/WizardNavigation.NextAndPrevFollowTheRelay/Internal.
INSTANTIATE_TEST_SUITE_P(Relays, WizardNavigation, ::testing::ValuesIn(kRelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WizardRun, NextOnFinishStoresTheControls)
{
    TIni settings = defaults();
    // A stored PIN digest and fax number list with no matching field touched must survive the
    // storing on OK unchanged.
    settings.CardPasswordHash = "0123456789abcdef0123456789abcdef";
    settings.LastFaxNumbers = QStringList{"55"};
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    wizard.edCardName->setText("900");
    wizard.edReplyAddress->setText("reply@example.net");
    wizard.cbEMailSendMethod->setCurrentIndex(1);
    wizard.edEMailServer->setText("smtp.example.net");
    wizard.cbEMailAuth->setChecked(true);
    wizard.edEMailName->setText("n");
    wizard.edEMailPass->setText("p");
    wizard.seEMailServerPort->setValue(2525);
    // With relay 1 the four clicks go SelLang, ClientInfo, EmailServer1, EmailServer2, Finish; the
    // fifth click below, on Finish, accepts the dialog.
    for (int step = 0; step < 4; ++step)
        wizard.btNext->click();
    // The last page offers the shape of the fax pages.
    ASSERT_EQ(wizard.ActivePageName(), "Finish");
    EXPECT_TRUE(wizard.cbFaxGeometry->isVisible());
    EXPECT_EQ(wizard.cbFaxGeometry->currentIndex(), 0);
    // The test expects index 2 to be stored as TIni::kFaxGeometryNormal.
    wizard.cbFaxGeometry->setCurrentIndex(2);
    wizard.btNext->click();

    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(settings.CardName, "900");
    EXPECT_EQ(settings.ReplyAddress, "reply@example.net");
    EXPECT_EQ(settings.EMailSendMethod, 1);
    EXPECT_EQ(settings.EMailServer, "smtp.example.net");
    EXPECT_TRUE(settings.EMailAuth);
    EXPECT_EQ(settings.EMailName, "n");
    EXPECT_EQ(settings.EMailPass, "p");
    EXPECT_EQ(settings.EMailServerPort, 2525);
    // SSL is not checked, so the port field went into EMailServerPort and the SSL port keeps its
    // default.
    EXPECT_EQ(settings.EMailServerSSLPort, 465);
    // Untouched PIN field: the stored digest stays.
    EXPECT_EQ(settings.CardPasswordHash, "0123456789abcdef0123456789abcdef");
    // The stored language is the one the LanguageManager has in force, not one read from a field.
    EXPECT_EQ(settings.LanguageID, LanguageManager::instance().currentLanguage());
    EXPECT_EQ(settings.LastFaxNumbers, QStringList{"55"});
    EXPECT_EQ(settings.FaxGeometry, TIni::kFaxGeometryNormal);
}

TEST(WizardRun, NewPinIsStoredAsItsDigest)
{
    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    wizard.edCardPasswordHash->setText("4321");
    // accept() is called directly, skipping the pages; the PIN text is stored as its MD5 digest
    // computed by HashString, not as typed.
    wizard.accept();
    QString expected;
    ASSERT_EQ(HashString(HASH_MD5, QStringLiteral("4321"), expected), HASH_OK);
    EXPECT_EQ(settings.CardPasswordHash, expected);
}

// With SSL stored as on, the single port field shows and edits the SSL port, while the plain port
// keeps its default of 25.
TEST(WizardRun, StoredSslShowsTheSslPort)
{
    TIni settings = defaults();
    settings.EMailServerRequreSSL = true;
    settings.EMailServerSSLPort = 994;
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    EXPECT_TRUE(wizard.cbEMailServerRequreSSL->isChecked());
    EXPECT_EQ(wizard.seEMailServerPort->value(), 994);
    wizard.seEMailServerPort->setValue(995);
    wizard.accept();
    EXPECT_EQ(settings.EMailServerSSLPort, 995);
    EXPECT_EQ(settings.EMailServerPort, 25);
}

TEST(WizardCancel, NoStaysYesEndsWithoutStoring)
{
    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    wizard.btNext->click();
    wizard.edCardName->setText("not stored");

    // The answer is queued before the click that asks the question; No leaves the wizard open on
    // its page.
    prompter.queue(Prompter::Answer::No);
    wizard.btCancel->click();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.ActivePageName(), "ClientInfo");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().text, "Exit from start configuration wizard?");
    EXPECT_EQ(prompter.shown().front().buttons, Prompter::Buttons::YesNo);

    // Yes closes the wizard as rejected, and the card name typed on ClientInfo never reaches the
    // settings.
    prompter.queue(Prompter::Answer::Yes);
    wizard.btCancel->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_TRUE(settings.CardName.isEmpty());
}

TEST(WizardCancel, EscapeAsksLikeCancel)
{
    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    prompter.queue(Prompter::Answer::Yes);
    // Escape is sent as a key event to the dialog and goes through the same question as Cancel.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&wizard, &escape);
    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_FALSE(wizard.isVisible());
}

TEST(WizardCancel, CloseBoxEndsWithoutAsking)
{
    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    wizard.edCardName->setText("not stored");
    // Closing the window rejects without a question and without storing.
    wizard.close();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_TRUE(settings.CardName.isEmpty());
}

TEST(WizardImport, TwoLineTextResetsEverythingElse)
{
    TIni settings = defaults();
    settings.EMailServer = "old.example.net";
    settings.EMailSendMethod = 1;
    // Values not named in the imported text, here the server, relay, fax numbers, font size and
    // history count, must go back to the defaults.
    settings.LastFaxNumbers = QStringList{"1", "2"};
    settings.FontSize = 30;
    settings.HistoryCount = 3;
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();

    // btFromText->click() blocks while the import dialog runs modally, so a zero-delay timer
    // drives that dialog from inside its own event loop.
    QTimer::singleShot(0, [] {
        auto* import = qobject_cast<TFaxStartConfigFTForm*>(QApplication::activeModalWidget());
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->windowTitle(), "Configuration as text");
        import->Memo1->setPlainText("[Info]\nCardName=123");
        import->btNext->click();
    });
    wizard.btFromText->click();

    EXPECT_EQ(wizard.edCardName->text(), "123");
    EXPECT_TRUE(wizard.edEMailServer->text().isEmpty());
    EXPECT_EQ(wizard.cbEMailSendMethod->currentIndex(), 0);
    EXPECT_EQ(settings.CardName, "123");
    EXPECT_TRUE(settings.LastFaxNumbers.isEmpty());
    EXPECT_EQ(settings.FontSize, 12);
    EXPECT_EQ(settings.HistoryCount, 20);
}

TEST(WizardImport, FromFileLoadsTheTextAndReportsAnUnreadableFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // CRLF line ends and non-ASCII bytes; the trailing line end shows up as an empty last line in
    // Lines().
    testfiles::write(path, "[Info]\r\nCardName=\xd0\x96-7\r\n");
    ScriptedPrompter prompter;
    TFaxStartConfigFTForm import(prompter);
    ASSERT_TRUE(import.LoadFile(path).ok());
    EXPECT_EQ(import.Lines(),
              (QStringList{"[Info]", QString::fromUtf8("CardName=\xd0\x96-7"), ""}));

    // A failed load returns a status naming the file and leaves the lines read earlier in place.
    const Status missing = import.LoadFile(dir.filePath("missing.ini"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.text().contains("missing.ini"));
    EXPECT_EQ(import.Lines().front(), "[Info]"); // kept
}

TEST(WizardLanguage, SwitchRetranslatesAtOnceAndKeepsTheRelay)
{
    QTemporaryDir dir;
    // A language file copied into a temporary directory and registered gives the combo exactly two
    // entries.
    ASSERT_TRUE(QFile::copy(QUILLON_SOURCE_DIR "/lang/russian.lng", dir.filePath("russian.lng")));
    LanguageManager& languages = LanguageManager::instance();
    languages.registerLanguageFiles(dir.path());

    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    ASSERT_EQ(wizard.ComboBox1->count(), 2);
    // Each language under its own name, readable whatever is in force.
    EXPECT_EQ(wizard.ComboBox1->itemText(0), "English");
    EXPECT_EQ(wizard.ComboBox1->itemText(1), QString::fromUtf8("Русский"));
    EXPECT_EQ(wizard.ComboBox1->currentIndex(), 0);
    wizard.cbEMailSendMethod->setCurrentIndex(2);
    wizard.cbFaxGeometry->setCurrentIndex(1);

    wizard.ComboBox1->setCurrentIndex(1);
    // After the switch the buttons, the relay items and the fax shape items are retranslated,
    // while both combos keep their chosen index.
    wizard.ComboBox1Change(1);
    EXPECT_EQ(languages.currentLanguage(), 1049);
    EXPECT_EQ(settings.LanguageID, 1049);
    EXPECT_EQ(wizard.btNext->text(), QString::fromUtf8("Далее"));
    EXPECT_EQ(wizard.cbEMailSendMethod->itemText(2), QString::fromUtf8("Почтовый клиент (файл)"));
    EXPECT_EQ(wizard.cbEMailSendMethod->currentIndex(), 2);
    EXPECT_EQ(wizard.cbFaxGeometry->itemText(1),
              QString::fromUtf8("Факс, высокое (204 x 196 точек/дюйм)"));
    EXPECT_EQ(wizard.cbFaxGeometry->currentIndex(), 1);

    // Later messages speak the new language too.
    prompter.queue(Prompter::Answer::No);
    wizard.btCancel->click();
    EXPECT_EQ(prompter.shown().back().text,
              QString::fromUtf8("Выйти из мастера начальной настройки?"));

    settings.LanguageID = 1033; // the wizard stores the language in force on OK
    wizard.accept();
    EXPECT_EQ(settings.LanguageID, 1049);

    // The LanguageManager is shared by all tests in the process, so the built-in language is
    // restored and an empty directory registered, leaving only English for the tests after this
    // one.
    languages.setCurrentLanguage(LanguageManager::kBuiltInLanguage);
    EXPECT_EQ(wizard.btNext->text(), "Next");
    QTemporaryDir empty;
    languages.registerLanguageFiles(empty.path());
}

TEST(WizardLanguage, UnreadableLanguageIsReportedAndNothingChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("german.lng");
    testfiles::write(path, "LANGID=1031\n[$CONSTANTS]\nSPage=Seite\n");
    LanguageManager& languages = LanguageManager::instance();
    languages.registerLanguageFiles(dir.path());

    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    wizard.cbEMailSendMethod->setCurrentIndex(1);
    // The file is removed after registration, so it is listed but cannot be read when the switch
    // loads it.
    ASSERT_TRUE(QFile::remove(path));
    wizard.ComboBox1->setCurrentIndex(1);
    wizard.ComboBox1Change(1);

    // After the failure the language, combo, settings and relay choice all keep their earlier
    // values, and one error message names the file.
    EXPECT_EQ(languages.currentLanguage(), 1033);
    EXPECT_EQ(wizard.ComboBox1->currentData().toInt(), 1033);
    EXPECT_EQ(settings.LanguageID, 1033);
    EXPECT_EQ(wizard.cbEMailSendMethod->currentIndex(), 1);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().icon, Prompter::Icon::Error);
    EXPECT_TRUE(prompter.shown().front().text.contains("german.lng"));

    QTemporaryDir empty;
    // Registering an empty directory clears the German entry for later tests.
    languages.registerLanguageFiles(empty.path());
}

TEST(WizardLanguage, NoLanguageFilesListsOnlyEnglish)
{
    QTemporaryDir empty;
    LanguageManager::instance().registerLanguageFiles(empty.path());
    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    wizard.show();
    // With no files only the built-in English entry remains, carrying 1033 as its data.
    ASSERT_EQ(wizard.ComboBox1->count(), 1);
    EXPECT_EQ(wizard.ComboBox1->currentData().toInt(), 1033);
}

TEST(WizardPicture, HasTheSizeOfThePictureArea)
{
    const QPixmap picture = WizardPicture::paint();
    // The painted picture and the form's image area must match in size.
    EXPECT_EQ(picture.size(), QSize(164, 314));
    TIni settings = defaults();
    ScriptedPrompter prompter;
    TFaxStartConfigForm wizard(settings, prompter);
    EXPECT_EQ(wizard.Image1->size(), QSize(164, 314));
}

} // namespace
