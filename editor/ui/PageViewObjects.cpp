// The page view's drawn objects: selection, hit-testing, the new-object
// defaults and the in-place text editor.
#include "editor/ui/PageView.h"

#include "editor/ui/PageViewTool.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <algorithm>

namespace {
// How near (in viewport pixels) a click must come to a thin line to hit it.
constexpr double kHitToleranceOnScreen = 4.0;
const QSize kSmallestEditor(60, 20);
} // namespace

PageObject* PageView::pageObject(int index)
{
    if (index < 0 || index >= m_stack.objectCount())
        return nullptr;
    return dynamic_cast<PageObject*>(&m_stack.object(index));
}

const PageObject* PageView::pageObject(int index) const
{
    if (index < 0 || index >= m_stack.objectCount())
        return nullptr;
    return dynamic_cast<const PageObject*>(&m_stack.object(index));
}

int PageView::objectAt(const QPointF& pagePoint) const
{
    const double tolerance = kHitToleranceOnScreen / std::max(0.01, m_zoom / 100.0);
    for (int i = m_stack.objectCount() - 1; i >= 0; --i) {
        const PageObject* object = pageObject(i);
        if (object && object->style().visible && object->style().selectable &&
            object->contains(pagePoint, tolerance, shownPixelAspect()))
            return i;
    }
    return -1;
}

void PageView::setSelectedObjects(std::vector<int> indexes)
{
    // Objects that cannot be selected (unticked Selectable) drop out.
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                                 [this](int index) {
                                     const PageObject* object = pageObject(index);
                                     return !object || !object->style().selectable;
                                 }),
                  indexes.end());
    if (indexes == m_selectedObjects)
        return;
    m_selectedObjects = std::move(indexes);
    viewport()->update();
    emit objectSelectionChanged();
}

int PageView::addDrawnObject(std::unique_ptr<PageObject> object)
{
    m_stack.addObject(std::move(object));
    const int index = m_stack.objectCount() - 1;
    // The new object is the selection, ready for a style change, but the
    // style controls keep what they show: they drew it.
    if (pageObject(index)->style().selectable)
        m_selectedObjects = {index};
    refresh();
    emit objectDrawn(index);
    return index;
}

void PageView::editObjectText(int index)
{
    finishTextEditing();
    PageObject* object = pageObject(index);
    if (!object || !object->isText())
        return;
    m_editedObject = index;
    const QRect place = mapRectFromPage(object->rect()).toAlignedRect();
    if (object->kind() == PageObject::Kind::Memo) {
        auto* editor = new QPlainTextEdit(viewport());
        editor->setPlainText(object->text());
        m_textEditor = editor;
    } else {
        auto* editor = new QLineEdit(viewport());
        editor->setText(object->text());
        // Enter ends the editing; so does leaving the field.
        connect(editor, &QLineEdit::editingFinished, this, &PageView::finishTextEditing);
        m_textEditor = editor;
    }
    m_textEditor->setObjectName(QStringLiteral("ImageEnView1TextEditor"));
    m_textEditor->setAccessibleName(tr("Text of the object"));
    // A box drawn very small still gets a field one can type into.
    m_textEditor->setGeometry(place.united(QRect(place.topLeft(), kSmallestEditor)));
    m_textEditor->show();
    m_textEditor->setFocus();
}

QWidget* PageView::textEditor() const
{
    return m_textEditor;
}

void PageView::finishTextEditing()
{
    if (!m_textEditor)
        return;
    QWidget* editor = m_textEditor;
    m_textEditor = nullptr;
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        text = memo->toPlainText();
    editor->hide();
    // It may be the sender of the signal that ended the editing.
    editor->deleteLater();
    if (PageObject* object = pageObject(m_editedObject))
        object->setText(text);
    m_editedObject = -1;
    refresh();
    setFocus();
    emit objectsEdited();
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_tool && !m_composite.isNull() && m_tool->mouseDoubleClick(*this, event))
        return;
    emit doubleClicked();
}
