// The Help menu of the editor window (the manual and the about box) and the
// icons of its commands.
#include "tests/editor/EditorSupportUiTest.h"

#include "about/core/HostFacts.h"
#include "about/ui/TAboutBox.h"
#include "editor/ui/EditorActionTable.h"
#include "editor/ui/EditorHelpCommands.h"
#include "editor/ui/EditorIcons.h"
#include "platform/core/FileOpener.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace editorui;

namespace {

// Records each path it is asked to open and reports success without opening anything.
class RecordingOpener : public FileOpener
{
public:
    bool open(const QString& path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

// Gives fixed system answers so the about box shows known text; cpuInfo ignores its atomic_bool
// argument.
class QuickHostFacts : public HostFacts
{
public:
    QString osName() override { return QStringLiteral("Test Linux 1"); }
    QString osVersion() override { return QStringLiteral("Linux 9.9.9"); }
    std::optional<CpuInfo> cpuInfo(const std::atomic_bool&) override
    {
        CpuInfo cpu;
        cpu.name = QStringLiteral("Test CPU");
        cpu.speedMHz = 4300;
        return cpu;
    }
    std::optional<MemoryStatus> memory() override { return MemoryStatus{1024, 4096}; }
};

class EditorHelpTest : public EditorWindowTest
{
protected:
    // Must run after openEditor, since it searches form. It uses EXPECT rather than ASSERT because
    // an ASSERT cannot return from a function that returns a reference.
    EditorHelpCommands& helpCommands()
    {
        auto* commands = form->findChild<EditorHelpCommands*>();
        EXPECT_NE(commands, nullptr);
        commands->setFileOpener(opener);
        commands->setHostFacts(std::make_shared<QuickHostFacts>());
        return *commands;
    }

    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

// Whether an icon draws anything at toolbar size.
bool DrawsSomething(const QIcon& icon)
{
    // Converting to ARGB32 lets qAlpha read a real alpha channel whatever format the pixmap had.
    // The scan stops at the first pixel that is not fully transparent.
    const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST_F(EditorHelpTest, F1OpensTheEditorPageOfTheManual)
{
    openEditor(QString());
    QDir manualDir(userPath(QStringLiteral("manual")));
    ASSERT_TRUE(manualDir.mkpath(QStringLiteral(".")));
    // The page can be empty, because the recording opener never reads it.
    QFile page(manualDir.filePath(QStringLiteral("editor.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The folders are searched in order. The first has no manual, so the path found in the second
    // one shows the search went on.
    helpCommands().setManualFolders({userPath(QStringLiteral("elsewhere")), manualDir.path()});

    QTest::keyClick(form, Qt::Key_F1);
    EXPECT_EQ(opener->opened, QStringList{QFileInfo(page).absoluteFilePath()});
    EXPECT_TRUE(host.prompts.shown().empty());
}

TEST_F(EditorHelpTest, AMissingManualSaysWhereItWasLookedFor)
{
    openEditor(QString());
    const QStringList folders = {userPath(QStringLiteral("one")), userPath(QStringLiteral("two"))};
    helpCommands().setManualFolders(folders);

    form->action(QStringLiteral("acHelp"))->trigger();
    EXPECT_TRUE(opener->opened.isEmpty());
    ASSERT_EQ(host.prompts.shown().size(), 1u);
    const ScriptedPrompter::Shown& shown = host.prompts.shown()[0];
    EXPECT_EQ(shown.icon, Prompter::Icon::Error);
    // The error names both the missing page and every folder that was searched.
    EXPECT_TRUE(shown.text.contains(QStringLiteral("editor.html")));
    for (const QString& folder : folders)
        EXPECT_TRUE(shown.text.contains(folder)) << shown.text.toStdString();
}

TEST_F(EditorHelpTest, AboutShowsTheVersionRecordAndOpensItsLinks)
{
    openEditor(QString());
    helpCommands();
    bool seen = false;
    // The about box is modal and trigger() blocks, so the checks are queued to run inside the
    // dialog's own event loop; seen proves they ran.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("О программе \"Quillon\""));
        EXPECT_EQ(box->ProductName->text(), QStringLiteral("Quillon"));
        EXPECT_FALSE(box->Version->text().isEmpty());
        EXPECT_FALSE(box->Copyright->text().isEmpty());
        EXPECT_FALSE(box->Comments1->text().isEmpty());
        EXPECT_FALSE(box->Comments2->text().isEmpty());
        EXPECT_EQ(box->OSName->text(), QStringLiteral("Test Linux 1"));
        // The CPU row fills in later than the other rows, so the test waits for it.
        EXPECT_TRUE(WaitFor([&] { return box->cpuRowDone(); }));
        EXPECT_EQ(box->CPUName->text(), QStringLiteral("Test CPU at 4300 MHz"));
        // The web address click opens one link through the recorder. Button1 is then clicked so
        // that trigger() returns.
        QTest::mouseClick(box->WebAddress, Qt::LeftButton);
        QTest::mouseClick(box->Button1, Qt::LeftButton);
    });
    form->action(QStringLiteral("acAbout"))->trigger();
    EXPECT_TRUE(seen);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].startsWith(QStringLiteral("http://")));
    EXPECT_FALSE(opener->opened[0].startsWith(QStringLiteral("http://http")));
}

TEST_F(EditorHelpTest, EveryCommandHasAnIconWithoutADesktopTheme)
{
    const QString savedTheme = QIcon::themeName();
    const QStringList savedPaths = QIcon::themeSearchPaths();
    // An empty search folder and an unknown theme name leave no desktop theme, so every icon has
    // to come from the fallback files.
    QIcon::setThemeSearchPaths({userPath(QStringLiteral("no-themes"))});
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    openEditor(QString());
    for (const EditorActionEntry& entry : EditorActionTable()) {
        const QString name = QString::fromLatin1(entry.name);
        ASSERT_NE(entry.icon, nullptr) << entry.name;
        // Each action's icon needs a fallback file on disk, and the action's icon must actually
        // draw something.
        EXPECT_TRUE(QFile::exists(EditorFallbackIconPath(QString::fromLatin1(entry.icon))))
            << entry.name;
        EXPECT_TRUE(DrawsSomething(form->action(name)->icon())) << entry.name;
    }
    // The toolbars show them.
    bool iconButtons = false;
    // At least one toolbar action must show an icon.
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            iconButtons = iconButtons || !action->icon().isNull();
    EXPECT_TRUE(iconButtons);
    // The theme and search paths are restored so later tests see the desktop's icons again.
    QIcon::setThemeName(savedTheme);
    QIcon::setThemeSearchPaths(savedPaths);
}
