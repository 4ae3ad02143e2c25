/*
 * Starts the whole program in a temporary folder and lists each window with the way the program
 * opens it. ProgramStart points XDG_CONFIG_HOME at that folder, writes a settings file naming the
 * language, copies the language files beside a made-up executable path and builds the hidden main
 * form; its destructor resets the language and restores the environment. whileModal uses a timer
 * to watch for a new active modal widget while the opening call blocks, hands it to the look
 * callback and then rejects or closes it. Each open function in programWindows reaches one window
 * through editor actions, the wizard, the intake queue or direct construction.
 */
#include "tests/i18n/ProgramWindows.h"

#include "app/ui/TFaxHideForm.h"
#include "editor/ui/TFaxEditForm.h"
#include "editor/ui/LayerRotateDialog.h"
#include "i18n/core/LanguageManager.h"
#include "send/ui/TFaxSendProgressForm.h"

#include "tests/support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Interval at which whileModal checks for a new modal widget.
constexpr int kPollMs = 10;
// Upper bound for every wait on a window or on the editor's startup.
constexpr int kWindowWaitMs = 10000;

// Joined at compile time from a build-defined string macro, so the language files are taken from
// the source tree.
const QString kLanguageFolder = QStringLiteral(QUILLON_SOURCE_DIR "/lang");

void copyLanguageFiles(const QString& folder)
{
    const QDir languages(kLanguageFolder);
    // Copy results are not checked; QFile::copy does not overwrite a file that already exists.
    for (const QString& name : languages.entryList({QStringLiteral("*.lng")}, QDir::Files))
        QFile::copy(languages.filePath(name), folder + QLatin1Char('/') + name);
}

// A printed document as the virtual printer leaves it: one white A4 page.
QString writeIncomingDocument(const QString& folder)
{
    QImage page(1664, 2338, QImage::Format_Mono);
    page.fill(1);
    const QString path = folder + QStringLiteral("/incoming.png");
    page.save(path);
    return path;
}

} // namespace

ProgramStart::ProgramStart(int languageId, Prompter& prompter)
{
    // When the temporary folder could not be made, m_hidden stays null and ok() reports false.
    if (!m_root.isValid())
        return;
    // Kept so the destructor can put the caller's value back.
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    // The program's settings lookup then lands inside the temporary folder instead of the user's
    // own configuration.
    qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toUtf8());
    const QString settingsFolder = m_root.filePath(QStringLiteral("config/Vornik/Quillon2"));
    const QString binFolder = m_root.filePath(QStringLiteral("bin"));
    QDir().mkpath(settingsFolder);
    QDir().mkpath(binFolder);
    copyLanguageFiles(binFolder);
    // With languageId 1049 the file reads "[Common]" and "LanguageID=1049", which the program
    // reads at start.
    testfiles::write(settingsFolder + QStringLiteral("/quillon2.ini"),
                     "[Common]\nLanguageID=" + QByteArray::number(languageId) + "\n");

    StartEnvironment environment;
    environment.arguments = {QStringLiteral("--new")};
    environment.executablePath = binFolder + QStringLiteral("/quillon2");
    environment.prompter = &prompter;
    // Built last, after the settings and language files exist, because constructing the hidden
    // form starts the program.
    m_hidden = std::make_unique<TFaxHideForm>(environment);
}

ProgramStart::~ProgramStart()
{
    // The program's windows go first, before the language is reset and the environment is
    // restored.
    m_hidden.reset();
    // The language manager lives as long as the process; the next start
    // begins in English, as a new process would before reading its settings.
    LanguageManager::instance().setCurrentLanguage(LanguageManager::kBuiltInLanguage);
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
}

TFaxEditForm& ProgramStart::editor()
{
    // value(0) yields null when no editor window exists, and the assertion catches that only in
    // debug builds.
    TFaxEditForm* window = m_hidden->EditorWindows().value(0);
    Q_ASSERT(window);
    // A timeout only records a test failure; the window is still returned.
    EXPECT_TRUE(QTest::qWaitFor([window] { return window->startupLoadDone(); }, kWindowWaitMs));
    return *window;
}

bool whileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& look)
{
    // Remembering the modal widget that is already active lets a nested call tell the outer dialog
    // from the new one; the QPointer becomes null if that widget is deleted.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    bool seen = false;
    QTimer poll;
    poll.setInterval(kPollMs);
    // The timer fires inside the event loop that the modal dialog runs while open() blocks, which
    // is why the check can happen before open() returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The seen flag makes look run at most once, even if the timer fires again before it is
        // stopped.
        if (seen || !modal || modal == before || !modal->isVisible())
            return;
        seen = true;
        poll.stop();
        // Let the dialog lay itself out before it is looked at.
        QApplication::processEvents();
        look(*modal);
        // Ending the dialog lets its event loop return, so open() returns too.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start();
    open();
    // seen stays false when open() returned without any new visible modal widget showing up.
    return seen;
}

namespace {

void openEditor(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // The editor is not modal, so it is looked at directly.
    look(start.editor());
}

void openOptions(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // The editor's Options command, which asks the hidden main window.
    TFaxEditForm& editor = start.editor();
    // Triggering the action runs the options dialog's own event loop before trigger() returns.
    EXPECT_TRUE(whileModal([&] { editor.action(QStringLiteral("acOptions"))->trigger(); }, look));
}

void openWizard(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    EXPECT_TRUE(whileModal([&] { start.hidden().RunStartWizard(); }, look));
}

void openTextImport(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // The wizard's "Import" button.
    EXPECT_TRUE(whileModal([&] { start.hidden().RunStartWizard(); },
                           [&](QWidget& wizard) {
                               // The inner whileModal runs inside the outer look; once the import
                               // dialog is rejected and its open returns, the wizard itself is
                               // rejected.
                               auto* button =
                                   wizard.findChild<QAbstractButton*>(QStringLiteral("btFromText"));
                               // Inside the lambda this ASSERT returns only from the lambda, and
                               // the wizard is then rejected as usual.
                               ASSERT_TRUE(button);
                               EXPECT_TRUE(whileModal([&] { button->click(); }, look));
                           }));
}

void openIntake(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // A later start hands a document over; the watch timer offers it beside
    // the open document.
    start.editor();
    // The spool folder and its document are removed when this function returns.
    QTemporaryDir spool;
    const QString document = writeIncomingDocument(spool.path());
    bool looked = false;
    EXPECT_TRUE(whileModal(
        [&] {
            // EnqueueFile shows nothing by itself; the dialog comes later from the watch timer, so
            // open keeps the event loop running until look has run, and whileModal can see the
            // dialog before open returns.
            start.hidden().EnqueueFile(document);
            EXPECT_TRUE(QTest::qWaitFor([&] { return looked; }, kWindowWaitMs));
        },
        [&](QWidget& dialog) {
            look(dialog);
            looked = true;
        }));
}

void openAdditionalParameters(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // The "..." button beside "Send Fax".
    TFaxEditForm& editor = start.editor();
    // The button is found by its object name in the editor's widget tree.
    auto* more = editor.findChild<QAction*>(QStringLiteral("TBItem39"));
    ASSERT_TRUE(more);
    EXPECT_TRUE(whileModal([&] { more->trigger(); }, look));
}

void openSendProgress(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // The window every send of the process shares, shown while mail goes out.
    TFaxSendProgressForm* progress = start.hidden().sendProgress();
    ASSERT_TRUE(progress);
    progress->show();
    progress->addStatus(QStringLiteral("Connecting to mail.example.net."));
    progress->addStatus(QStringLiteral("Connected."));
    EXPECT_TRUE(QTest::qWaitFor([progress] { return progress->isVisible(); }, kWindowWaitMs));
    look(*progress);
    progress->hide();
}

void openRotateLayer(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // Made by the editor for one run of "Rotate Layer", with the layer's picture.
    start.editor();
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // Built directly with a small blank picture; it lives on the stack and is destroyed when the
    // function returns.
    LayerRotateDialog dialog(picture);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isVisible(); }, kWindowWaitMs));
    look(dialog);
    dialog.hide();
}

void openFontDialog(ProgramStart& start, const std::function<void(QWidget&)>& look)
{
    // "Select Font" of the editor, for the texts on the page.
    TFaxEditForm& editor = start.editor();
    EXPECT_TRUE(whileModal([&] { editor.action(QStringLiteral("acFontSel"))->trigger(); }, look));
}

} // namespace

const QList<ProgramWindow>& programWindows()
{
    // Built once on first call; the order of the list is the order in which the tests visit the
    // windows, and each section must match a section of the language files.
    static const QList<ProgramWindow> windows = {
        {QStringLiteral("FaxEditForm"), QStringLiteral("editor"), openEditor},
        {QStringLiteral("FaxOptionsForm"), QStringLiteral("options"), openOptions},
        {QStringLiteral("FaxStartConfigForm"), QStringLiteral("wizard"), openWizard},
        {QStringLiteral("FaxStartConfigFTForm"), QStringLiteral("text-import"), openTextImport},
        {QStringLiteral("NewDocForm"), QStringLiteral("intake"), openIntake},
        {QStringLiteral("AddParamForm"), QStringLiteral("additional-parameters"),
         openAdditionalParameters},
        {QStringLiteral("FaxSendProgressForm"), QStringLiteral("sending-mail"), openSendProgress},
        {QStringLiteral("LayerRotateForm"), QStringLiteral("rotate-layer"), openRotateLayer},
        {QStringLiteral("FontDialog"), QStringLiteral("font"), openFontDialog},
    };
    return windows;
}
