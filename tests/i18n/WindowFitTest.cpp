// Every window of the program, opened as the program opens it, in English and
// in Russian: nothing is hidden behind a tool bar's overflow button, no tab is
// scrolled away, and every caption has the room it asks for inside its
// window. With QUILLON_SCREENSHOTS naming a folder, each window (each wizard
// page, the editor's menus, the message boxes) is also saved there as a PNG,
// so that a person can look at them.
#include "app/ui/MessageBoxPrompter.h"
#include "editor/ui/TFaxEditForm.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/LocalizedConstants.h"
#include "i18n/core/MessageFormat.h"
#include "i18n/ui/QtDialogTranslator.h"

#include "tests/i18n/ProgramWindows.h"
#include "tests/support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Language ids passed to ProgramStart, compared with the manager's current language and used to
// pick file name tags.
constexpr int kEnglish = 1033;
constexpr int kRussian = 1049;

// The smallest screen the editor is laid out for; it fills the screen.
constexpr QSize kSmallScreen(1024, 768);

QString languageTag(int languageId)
{
    // Any id other than kRussian is tagged "en".
    return languageId == kRussian ? QStringLiteral("ru") : QStringLiteral("en");
}

// Saves a picture of the widget when a screenshot folder is given.
void screenshot(QWidget& widget, const QString& name)
{
    // Without the variable no pictures are taken.
    const QString folder = qEnvironmentVariable("QUILLON_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Files are named like "ru-options.png"; the save result is not checked.
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString describe(const QWidget* widget)
{
    // Gives the class name, the object name if there is one, and the quoted text of a label or
    // button, for example QLabel lbName "Name:".
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char(' ') + widget->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text += QStringLiteral(" \"%1\"").arg(label->text());
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += QStringLiteral(" \"%1\"").arg(button->text());
    return text;
}

bool shownIn(const QWidget* widget, const QWidget& window)
{
    // isVisibleTo skips hidden widgets; comparing window() also skips widgets that live in another
    // top-level window, such as popups parented to this one.
    return widget->isVisibleTo(&window) && widget->window() == &window;
}

// What does not fit in a window, one line per fault.
QStringList misfits(QWidget& window)
{
    QStringList faults;
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        // Qt's tool bar shows this internal extension button only when some of its actions do not
        // fit.
        const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        if (shownIn(bar, window) && more && more->isVisible())
            faults << describe(bar) + QStringLiteral(": buttons hidden behind >>");
    }
    for (QTabBar* tabs : window.findChildren<QTabBar*>()) {
        if (!shownIn(tabs, window))
            continue;
        // Tabs down a side show their captions along their height.
        const bool upright =
            tabs->shape() == QTabBar::RoundedWest || tabs->shape() == QTabBar::RoundedEast ||
            tabs->shape() == QTabBar::TriangularWest || tabs->shape() == QTabBar::TriangularEast;
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            // A tab down a side has its caption along its height, so height is the room measured
            // there.
            const int room = upright ? tab.height() : tab.width();
            const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
            // A tab fails when it lies outside the bar or is shorter than its caption's advance;
            // with an advance of 80 and a tab width of 72 it counts as cut off. Padding and icons
            // are not counted in what is needed.
            if (!tabs->rect().contains(tab) || room < needed)
                faults << describe(tabs) +
                              QStringLiteral(": tab \"%1\" cut off").arg(tabs->tabText(i));
        }
    }
    const QRect inside = window.rect();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Qt's internal children, named with "qt_", are skipped.
        if (!shownIn(widget, window) || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const bool caption = qobject_cast<QLabel*>(widget) ||
                             qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QGroupBox*>(widget);
        // Tool buttons are skipped here; overflow of their bars is checked above.
        if (!caption || qobject_cast<QToolButton*>(widget))
            continue;
        const auto* label = qobject_cast<QLabel*>(widget);
        // An empty label without a picture takes no room, so it is not measured.
        if (label && label->text().isEmpty() && label->pixmap().isNull())
            continue;
        // A word-wrapped label wants its minimum width and the height its text needs at its
        // current width; any other caption wants its size hint.
        const QSize wanted =
            label && label->wordWrap()
                ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                : widget->sizeHint();
        if (widget->width() < wanted.width() || widget->height() < wanted.height())
            faults << describe(widget) + QStringLiteral(": %1x%2, wants %3x%4")
                                             .arg(widget->width())
                                             .arg(widget->height())
                                             .arg(wanted.width())
                                             .arg(wanted.height());
        // The widget's rectangle in window coordinates must lie inside the window; this catches
        // captions pushed past an edge.
        const QRect placed(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!inside.contains(placed))
            faults << describe(widget) + QStringLiteral(": reaches out of the window");
    }
    return faults;
}

void lookAt(QWidget& window, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    // Pending layout requests are handled first, so the picture and the sizes match what is on
    // screen.
    QApplication::processEvents();
    screenshot(window, name);
    const QStringList faults = misfits(window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

class WindowFit : public testing::TestWithParam<int>
{
protected:
    // m_prompter is declared before m_start and so is constructed first and outlives it; m_start
    // keeps a reference to it.
    WindowFit() : m_start(GetParam(), m_prompter) {}

    QString name(const QString& window) const
    {
        return languageTag(GetParam()) + QLatin1Char('-') + window;
    }

    // Qt's own button texts follow the language, as in the program.
    QtDialogTranslator m_qtTexts;
    ScriptedPrompter m_prompter;
    ProgramStart m_start;
};

TEST_P(WindowFit, EveryWindowFitsItsTexts)
{
    ASSERT_TRUE(m_start.ok());
    // Confirms the language from the written settings file was applied at start.
    ASSERT_EQ(LanguageManager::instance().currentLanguage(), GetParam());
    for (const ProgramWindow& window : programWindows()) {
        window.open(m_start, [&](QWidget& widget) {
            if (window.section == QLatin1String("FaxEditForm")) {
                // The editor fills the screen it opens on.
                widget.setGeometry(QRect(QPoint(0, 0), kSmallScreen));
                // The short wait lets the new geometry be laid out.
                QTest::qWait(50);
            }
            lookAt(widget, name(window.name));
            // The wizard: every page.
            if (auto* pages = widget.findChild<QStackedWidget*>(QStringLiteral("NB"))) {
                for (int i = 0; i < pages->count(); ++i) {
                    pages->setCurrentIndex(i);
                    lookAt(widget, name(window.name) + QStringLiteral("-page%1").arg(i + 1));
                }
            }
        });
    }
}

TEST_P(WindowFit, EditorMenusAndMessageBoxes)
{
    ASSERT_TRUE(m_start.ok());
    TFaxEditForm& editor = m_start.editor();
    editor.setGeometry(QRect(QPoint(0, 0), kSmallScreen));
    auto* menuBar = editor.findChild<QMenuBar*>(QStringLiteral("mainMenu"));
    ASSERT_TRUE(menuBar);
    // Each top-level menu is popped up at the editor's corner and each submenu one level down at
    // its menu's right edge; these are only photographed, not measured.
    for (QAction* entry : menuBar->actions()) {
        QMenu* menu = entry->menu();
        if (!menu)
            continue;
        menu->popup(editor.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        screenshot(*menu, name(QStringLiteral("menu-") + menu->objectName()));
        for (QAction* item : menu->actions()) {
            if (QMenu* submenu = item->menu()) {
                submenu->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
                screenshot(*submenu, name(QStringLiteral("menu-") + submenu->objectName()));
                submenu->hide();
            }
        }
        menu->hide();
    }

    struct Message
    {
        const char* constant;
        Prompter::Icon icon;
        Prompter::Buttons buttons;
    };
    const Message messages[] = {
        {"SApplyMessage", Prompter::Icon::Question, Prompter::Buttons::YesNoCancel},
        {"SErrorInSend", Prompter::Icon::Error, Prompter::Buttons::Ok},
        {"SSendFaxMessage3", Prompter::Icon::Warning, Prompter::Buttons::Ok},
        {"SMultyFaxMessage3", Prompter::Icon::Question, Prompter::Buttons::YesNo},
        {"SStartCPError", Prompter::Icon::Error, Prompter::Buttons::Ok},
    };
    MessageBoxPrompter boxes(&editor);
    for (const Message& message : messages) {
        // Each text is filled with a server error line as its first argument, so messages with a
        // placeholder show a realistic length.
        const QString text =
            MessageFormat::Format(LangConst(QString::fromLatin1(message.constant)),
                                  {QStringLiteral("535 5.7.8 Authentication credentials invalid")});
        // ask blocks in a modal message box; whileModal measures it and then rejects it.
        EXPECT_TRUE(whileModal([&] { boxes.ask(message.icon, message.buttons, text); },
                               [&](QWidget& box) {
                                   lookAt(box, name(QStringLiteral("message-") +
                                                    QString::fromLatin1(message.constant)));
                               }));
    }
}

// An open editor switched to the other language through its menu fits too:
// the lists and tool bars take their new lengths.
TEST_P(WindowFit, EditorFitsAfterSwitchingToTheOtherLanguage)
{
    ASSERT_TRUE(m_start.ok());
    TFaxEditForm& editor = m_start.editor();
    editor.setGeometry(QRect(QPoint(0, 0), kSmallScreen));
    auto* languages = editor.findChild<QMenu*>(QStringLiteral("TBSubmenuItem4"));
    ASSERT_TRUE(languages);
    // The test switches to whichever language it did not start in.
    const int other = GetParam() == kRussian ? kEnglish : kRussian;
    for (QAction* item : languages->actions()) {
        // The language is found by the id each menu item carries as its data.
        if (item->data().toInt() == other)
            item->trigger();
    }
    ASSERT_EQ(LanguageManager::instance().currentLanguage(), other);
    // The short wait lets the editor lay out its new texts before it is measured.
    QTest::qWait(50);
    lookAt(editor, name(QStringLiteral("editor-switched-to-") + languageTag(other)));
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowFit, testing::Values(kEnglish, kRussian),
                         [](const testing::TestParamInfo<int>& info) {
                             // The names become part of each test's name, for example
                             // "Languages/WindowFit.EveryWindowFitsItsTexts/Russian".
                             return info.param == kRussian ? "Russian" : "English";
                         });

} // namespace
