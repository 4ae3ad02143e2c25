/*
 * Makes one QAction per row of EditorActionTable and parents it to the window. Each action is
 * added to the window, which lets its shortcut work there, and is kept both by name and in table
 * order. Its texts are set by retranslate, both at construction and later with a lookup.
 */
#include "editor/ui/EditorActions.h"

#include "editor/ui/EditorActionTable.h"
#include "editor/ui/EditorIcons.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>
#include <QtDebug>

namespace {
const char* const kCategoryProperty = "category";

// With no lookup set, the text built into the table is used.
QString LookUp(const EditorActions::TextLookup& lookup, const QString& key, const QString& builtIn)
{
    return lookup ? lookup(key, builtIn) : builtIn;
}
} // namespace

EditorActions::EditorActions(QWidget* window) : QObject(window)
{
    for (const EditorActionEntry& entry : EditorActionTable()) {
        auto* action = new QAction(window);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setProperty(kCategoryProperty, QString::fromLatin1(entry.category));
        action->setIcon(EditorActionIcon(QString::fromLatin1(entry.icon)));
        // An empty shortcut string leaves the action without a shortcut.
        if (*entry.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        // Either flag makes the action checkable; only Checked ticks it at the start.
        if (entry.flags & (EditorActionEntry::AutoCheck | EditorActionEntry::Checked))
            action->setCheckable(true);
        action->setChecked(entry.flags & EditorActionEntry::Checked);
        action->setVisible(!(entry.flags & EditorActionEntry::Hidden));
        window->addAction(action);
        m_byName.insert(action->objectName(), action);
        m_ordered.append(action);
    }
    // Sets the texts from the table, without a lookup.
    retranslate();
}

// An unknown name is logged and null is returned, so the caller has to check.
QAction* EditorActions::action(const QString& name) const
{
    QAction* found = m_byName.value(name);
    if (!found)
        qWarning() << "EditorActions: no action named" << name;
    return found;
}

void EditorActions::retranslate(const TextLookup& lookup)
{
    for (const EditorActionEntry& entry : EditorActionTable()) {
        // Every table name was inserted by the constructor, so the action is found here. The
        // lookup keys are the name plus a suffix, for example "acFileOpen.Caption".
        QAction* action = m_byName.value(QString::fromLatin1(entry.name));
        const QString name = action->objectName();
        const QString caption =
            LookUp(lookup, name + QLatin1String(".Caption"), QString::fromUtf8(entry.caption));
        const QString hint =
            LookUp(lookup, name + QLatin1String(".Hint"), QString::fromUtf8(entry.hint));
        action->setText(caption);
        // An empty hint lets the tooltip fall back to the caption.
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
}
