/*
 * At construction the controller walks its window's object tree. For each named widget or action
 * it records every non-empty translatable text under the key "objectName.property", together with
 * the English text seen at that moment and the text it last showed. retranslate looks each key up
 * in the window's section of the language in force and writes the translation, or the built-in
 * text when there is none. It writes only where the object still shows what the controller last
 * put there. This runs once at construction and again on each languageChanged signal; entries and
 * MissingIn expose the same records for listing them and for checking a language file.
 */
#include "i18n/ui/LanguageController.h"

#include "i18n/core/LanguageFile.h"
#include "i18n/core/LanguageManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

namespace {

constexpr QLatin1String kItemsProperty("items");
constexpr QLatin1String kTabsProperty("tabs");
constexpr QLatin1String kQtInternalPrefix("qt_");
constexpr QChar kKeySeparator(u'.');
constexpr QChar kAssign(u'=');
// Joins list items in entries(), so items "Low" and "High" read "Low|High".
constexpr QChar kItemSeparator(u'|');

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// An action shows its text as tool tip until it is given one of its own;
// only a tool tip of its own is a text to translate.
bool hasOwnToolTip(const QAction* action)
{
    // A throwaway action given the same text shows the tool tip Qt derives from that text; any
    // difference means the tool tip was set on its own.
    QAction probe;
    probe.setText(action->text());
    return action->toolTip() != probe.toolTip();
}

// The caption-like property of a widget kind, if it has one.
const char* captionProperty(const QObject* object)
{
    // Buttons, labels and actions use "text", group boxes and menus use "title", and every other
    // kind has no caption property.
    if (qobject_cast<const QAbstractButton*>(object) || qobject_cast<const QLabel*>(object) ||
        qobject_cast<const QAction*>(object))
        return "text";
    if (qobject_cast<const QGroupBox*>(object) || qobject_cast<const QMenu*>(object))
        return "title";
    return nullptr;
}

bool hasOwnController(const QObject* object)
{
    // Only direct children are checked, because a controller's QObject parent is its window.
    for (const QObject* child : object->children()) {
        if (qobject_cast<const LanguageController*>(child))
            return true;
    }
    return false;
}

} // namespace

LanguageController::LanguageController(QWidget* window, QString section, QStringList untranslated)
    : QObject(window), m_section(std::move(section)), m_untranslated(std::move(untranslated))
{
    // The window is handled directly rather than through collect(), because this controller is
    // already its child, and hasOwnController would otherwise skip the whole window.
    collectObject(window);
    for (QObject* child : window->children())
        collect(child);
    // Shows the language in force at once, so a window made after a language was chosen opens in
    // it.
    retranslate();
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this,
            &LanguageController::retranslate);
}

LanguageController* LanguageController::of(const QWidget* window)
{
    // Searches direct children only, where a controller sits as its window's child.
    return window ? window->findChild<LanguageController*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void LanguageController::collect(QObject* object)
{
    // Skips the whole subtree of a child window that has its own controller, so each text is
    // handled by one controller.
    if (object == this || hasOwnController(object))
        return;
    collectObject(object);
    for (QObject* child : object->children())
        collect(child);
}

void LanguageController::collectObject(QObject* object)
{
    const QString name = object->objectName();
    // Objects without a name have no key, and names with Qt's internal prefix are skipped.
    if (name.isEmpty() || name.startsWith(kQtInternalPrefix))
        return;
    const auto* widget = qobject_cast<QWidget*>(object);
    const auto* action = qobject_cast<QAction*>(object);
    if (!widget && !action)
        return;

    // Panels and tool bars show their titles in the menu that toggles them.
    if (widget && (widget->isWindow() || qobject_cast<const QDockWidget*>(widget) ||
                   qobject_cast<const QToolBar*>(widget)))
        remember(object, Kind::Property, "windowTitle", {widget->windowTitle()});
    if (const char* caption = captionProperty(object))
        remember(object, Kind::Property, caption, {object->property(caption).toString()});
    if (qobject_cast<QLineEdit*>(object) || qobject_cast<QPlainTextEdit*>(object))
        remember(object, Kind::Property, "placeholderText",
                 {object->property("placeholderText").toString()});
    // An editable combo box is skipped, because its items can change while it is used.
    if (auto* box = qobject_cast<QComboBox*>(object); box && !box->isEditable())
        remember(object, Kind::ComboItems, nullptr, comboItems(box));
    if (auto* tabs = qobject_cast<QTabWidget*>(object))
        remember(object, Kind::TabTexts, nullptr, tabTexts(tabs));
    // Every widget's tool tip is recorded; an action's only when it set one of its own.
    if (!action || hasOwnToolTip(action))
        remember(object, Kind::Property, "toolTip", {object->property("toolTip").toString()});
    remember(object, Kind::Property, "statusTip", {object->property("statusTip").toString()});
}

void LanguageController::remember(QObject* object, Kind kind, const char* property,
                                  const QStringList& texts)
{
    // A single empty text or an empty list is not recorded, so a label with no text gets no entry.
    const bool empty = texts.isEmpty() || (texts.size() == 1 && texts.front().isEmpty());
    if (empty)
        return;
    const QString propertyName = kind == Kind::ComboItems ? QString(kItemsProperty)
                                 : kind == Kind::TabTexts ? QString(kTabsProperty)
                                                          : QString::fromLatin1(property);
    // Checked before storing, so an untranslated object or property never appears in entries() or
    // MissingIn.
    if (isUntranslated(object->objectName(), propertyName))
        return;
    // shown starts equal to builtIn, so the first retranslate finds the object unchanged and
    // writes to it.
    m_texts.push_back({object, kind, QByteArray(property),
                       object->objectName() + kKeySeparator + propertyName, texts, texts});
}

bool LanguageController::isUntranslated(const QString& objectName, const QString& property) const
{
    return m_untranslated.contains(objectName, Qt::CaseInsensitive) ||
           m_untranslated.contains(objectName + kKeySeparator + property, Qt::CaseInsensitive);
}

std::vector<LanguageController::Entry> LanguageController::entries() const
{
    std::vector<Entry> result;
    for (const Text& text : m_texts) {
        const QString builtIn =
            text.kind == Kind::Property ? text.builtIn.front() : text.builtIn.join(kItemSeparator);
        result.push_back({text.key, builtIn});
    }
    return result;
}

QStringList LanguageController::MissingIn(const LanguageFile& file) const
{
    QStringList missing;
    for (const Text& text : m_texts) {
        const std::optional<QString> value = file.value(m_section, text.key);
        // A property counts as present when its key exists; a list counts only when it splits into
        // as many items as the built-in list, so "Bas|Haut" for three items is reported.
        const bool complete =
            value && (text.kind == Kind::Property ||
                      LanguageFile::splitItems(*value).size() == text.builtIn.size());
        if (!complete)
            missing << m_section + QStringLiteral(": ") + text.key + kAssign +
                           LanguageFile::joinItems(text.builtIn);
    }
    return missing;
}

void LanguageController::retranslate()
{
    const LanguageManager& languages = LanguageManager::instance();
    for (Text& text : m_texts) {
        // The QPointer becomes null once the object is deleted, and such entries are passed over.
        QObject* object = text.object.data();
        if (!object)
            continue;
        const std::optional<QString> raw = languages.translation(m_section, text.key);
        switch (text.kind) {
        case Kind::Property: {
            // A text the program has changed since it was last shown is left alone, and shown is
            // not updated, so it stays untouched until it shows that value again.
            if (object->property(text.property.constData()).toString() != text.shown.front())
                continue;
            const QString shown = raw ? LanguageFile::unescape(*raw) : text.builtIn.front();
            object->setProperty(text.property.constData(), shown);
            text.shown = QStringList{shown};
            break;
        }
        case Kind::ComboItems:
        case Kind::TabTexts: {
            auto* box = qobject_cast<QComboBox*>(object);
            auto* tabs = qobject_cast<QTabWidget*>(object);
            // Exactly one of box and tabs is non-null, because the kind was chosen from the same
            // cast in collectObject.
            const QStringList current = box ? comboItems(box) : tabTexts(tabs);
            if (current != text.shown)
                continue;
            // Empty translated items keep their English text, extra items are ignored, and missing
            // ones stay English: "Bas||Haut" over Low, Medium, High shows Bas, Medium, Haut.
            const QStringList translated = raw ? LanguageFile::splitItems(*raw) : QStringList();
            QStringList shown = text.builtIn;
            for (int i = 0; i < shown.size() && i < translated.size(); ++i) {
                if (!translated.at(i).isEmpty())
                    shown[i] = translated.at(i);
            }
            // Writes every built-in index, so items restored to English replace the previous
            // language's text too.
            for (int i = 0; i < shown.size(); ++i) {
                if (box)
                    box->setItemText(i, shown.at(i));
                else
                    tabs->setTabText(i, shown.at(i));
            }
            // Records what was written, so the next retranslate can tell whether the program has
            // changed it since.
            text.shown = shown;
            break;
        }
        }
    }
}
