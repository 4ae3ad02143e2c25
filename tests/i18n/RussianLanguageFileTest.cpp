// The Russian language file that ships with the program: it is a language
// file of its own language, UTF-8, and it gives every named text and every
// caption, hint and list item of every window. A failure lists what is
// missing, ready to be translated.
#include "i18n/core/LanguageFile.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/LocalizedConstants.h"
#include "i18n/ui/LanguageController.h"

#include "editor/ui/PageThumbnailModel.h"
#include "editor/ui/TFaxEditForm.h"

#include "app/ui/TFaxHideForm.h"
#include "tests/i18n/ProgramWindows.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kRussianFile = QStringLiteral(QUILLON_SOURCE_DIR "/lang/russian.lng");
constexpr int kRussian = 1049;

LanguageFile russian()
{
    Result<LanguageFile> parsed = LanguageFile::load(kRussianFile);
    EXPECT_TRUE(parsed.ok()) << parsed.status().text().toStdString();
    return parsed.ok() ? std::move(parsed).value() : LanguageFile();
}

TEST(RussianLanguageFile, IsUtf8WithItsLanguageId)
{
    const QByteArray bytes = testfiles::read(kRussianFile);
    ASSERT_FALSE(bytes.isEmpty());
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_EQ(LanguageFile::readLanguageId(bytes), kRussian);
    EXPECT_EQ(russian().languageId(), kRussian);
}

TEST(RussianLanguageFile, TranslatesEveryConstantKeepingItsPlaceholders)
{
    const LanguageFile file = russian();
    QStringList missing;
    for (const LocalizedConstants::Entry& entry : LocalizedConstants::builtIn()) {
        const QString name = QString::fromLatin1(entry.name);
        const std::optional<QString> value = file.value(LanguageFile::kConstantsSection, name);
        if (!value) {
            missing << name + "=" + QString::fromUtf8(entry.english);
            continue;
        }
        for (const char* placeholder : {"%s", "%S", "%d"}) {
            EXPECT_EQ(value->count(QLatin1String(placeholder)),
                      QString::fromUtf8(entry.english).count(QLatin1String(placeholder)))
                << entry.name << " " << placeholder;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join("\n").toStdString();
}

// The text a window shows for an entry "objectName.property" of its section.
QString shownText(QWidget& window, const QString& key)
{
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    const QString name = key.left(dot);
    const QString property = key.mid(dot + 1);
    QObject* object = window.objectName() == name ? &window : window.findChild<QObject*>(name);
    if (!object)
        return QStringLiteral("<no object %1>").arg(name);
    QStringList items;
    if (property == QLatin1String("items")) {
        if (auto* box = qobject_cast<QComboBox*>(object)) {
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
        }
        return LanguageFile::joinItems(items);
    }
    if (property == QLatin1String("tabs")) {
        if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
            for (int i = 0; i < tabs->count(); ++i)
                items << tabs->tabText(i);
        }
        return LanguageFile::joinItems(items);
    }
    return object->property(property.toLatin1().constData()).toString();
}

// Captions that no language file can reach, because their widget has no name.
QStringList unnamedCaptions(QWidget& window, const QString& section)
{
    QStringList found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty() || widget->window() != &window)
            continue;
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(widget))
            caption = label->text();
        else if (auto* button = qobject_cast<QToolButton*>(widget);
                 button && button->defaultAction())
            continue; // shows the texts of its command
        else if (auto* box = qobject_cast<QDialogButtonBox*>(widget->parentWidget());
                 box && box->standardButton(qobject_cast<QAbstractButton*>(widget)) !=
                            QDialogButtonBox::NoButton)
            continue; // Qt's own translations name the standard buttons
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            caption = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            caption = group->title();
        if (!caption.isEmpty())
            found << section +
                         QStringLiteral(": a %1 without a name shows \"%2\"")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), caption);
    }
    return found;
}

// Every window as the program opens it finds its texts in the file: a window
// made without its controller, or whose widgets have no names, fails here.
TEST(RussianLanguageFile, TranslatesEveryTextOfEveryWindow)
{
    const LanguageFile file = russian();
    ScriptedPrompter prompter;
    ProgramStart start(kRussian, prompter);
    ASSERT_TRUE(start.ok());
    QStringList missing;
    for (const ProgramWindow& window : programWindows()) {
        SCOPED_TRACE(window.name.toStdString());
        window.open(start, [&](QWidget& widget) {
            const LanguageController* controller = LanguageController::of(&widget);
            ASSERT_TRUE(controller) << "no language controller";
            EXPECT_EQ(controller->section(), window.section);
            EXPECT_FALSE(controller->entries().empty()) << "no named texts";
            missing << controller->MissingIn(file);
            missing << unnamedCaptions(widget, window.section);
        });
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " missing:\n"
                                   << missing.join("\n").toStdString();
}

// With Russian chosen in the settings, every window the program opens shows
// the file's texts, not only the ones that happen to be looked after.
TEST(RussianLanguageFile, EveryWindowOpensInRussianWhenRussianIsChosen)
{
    const LanguageFile file = russian();
    ScriptedPrompter prompter;
    ProgramStart start(kRussian, prompter);
    ASSERT_TRUE(start.ok());
    ASSERT_EQ(LanguageManager::instance().currentLanguage(), kRussian);
    for (const ProgramWindow& window : programWindows()) {
        SCOPED_TRACE(window.name.toStdString());
        window.open(start, [&](QWidget& widget) {
            const LanguageController* controller = LanguageController::of(&widget);
            ASSERT_TRUE(controller);
            for (const LanguageController::Entry& entry : controller->entries()) {
                const std::optional<QString> value = file.value(window.section, entry.key);
                if (!value)
                    continue;
                const QString wanted =
                    entry.key.endsWith(QLatin1String(".items")) ||
                            entry.key.endsWith(QLatin1String(".tabs"))
                        ? LanguageFile::joinItems(LanguageFile::splitItems(*value))
                        : LanguageFile::unescape(*value);
                EXPECT_EQ(shownText(widget, entry.key), wanted) << entry.key.toStdString();
            }
        });
    }
    // The Qt dialogs' own texts aside, nothing was asked or reported.
    EXPECT_TRUE(prompter.shown().empty()) << prompter.texts().join("\n").toStdString();
}

// The editor's Language menu lists every language under its own name, and
// choosing one re-translates the open editor, its page captions included.
TEST(RussianLanguageFile, TheLanguageMenuSwitchesTheOpenEditorAndItsPageCaptions)
{
    ScriptedPrompter prompter;
    ProgramStart start(LanguageManager::kBuiltInLanguage, prompter);
    ASSERT_TRUE(start.ok());
    // An editor on a printed document, whose pages are captioned.
    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("letter.png"));
    QImage page(400, 560, QImage::Format_Mono);
    page.fill(1);
    ASSERT_TRUE(page.save(document));
    start.hidden().OpenEditor(document);
    TFaxEditForm& editor = *start.hidden().EditorWindows().last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.startupLoadDone(); }));
    auto* menu = editor.findChild<QMenu*>(QStringLiteral("TBSubmenuItem4"));
    ASSERT_TRUE(menu);
    QStringList names;
    for (const QAction* item : menu->actions())
        names << item->text();
    ASSERT_EQ(names, QStringList({QStringLiteral("English"), QString::fromUtf8("Русский")}));
    ASSERT_EQ(editor.pageThumbnails().caption(0), QStringLiteral("Page 1"));

    struct Step
    {
        int item;
        const char* pageCaption;
        const char* openCaption;
    };
    const Step steps[] = {{1, "Страница 1", "&Открыть"}, {0, "Page 1", "&Open"}};
    for (const Step& step : steps) {
        menu->actions().at(step.item)->trigger();
        EXPECT_EQ(editor.pageThumbnails().caption(0), QString::fromUtf8(step.pageCaption));
        EXPECT_EQ(editor.action(QStringLiteral("acFileOpen"))->text(),
                  QString::fromUtf8(step.openCaption));
        // The names stay as they were: each is its language's own.
        EXPECT_EQ(menu->actions().at(1)->text(), QString::fromUtf8("Русский"));
    }
    EXPECT_TRUE(prompter.shown().empty()) << prompter.texts().join("\n").toStdString();
}

} // namespace
