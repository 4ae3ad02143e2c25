/*
 * Drags the selected stamps out of the list by hand-delivering Qt drag and drop events. A left
 * press on an entry arms the drag, and the first move with the button held creates the
 * StampDragData and sets the copy cursor. Each further move sends enter, move and leave events to
 * the widget under the pointer. Release drops onto a target that accepted, and Escape cancels;
 * both clear all drag state, restore the cursor and emit dragEnded().
 */
#include "editor/ui/StampList.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>

StampDragData::StampDragData(const QWidget* source, QStringList captions)
    : m_source(source), m_captions(std::move(captions))
{
    // Other programs see the captions as text.
    setData(mimeType(), m_captions.join(QLatin1Char('\n')).toUtf8());
}

QString StampDragData::mimeType()
{
    return QStringLiteral("application/x-quillon-stamps");
}

StampList::StampList(const ThumbnailLook& look, QWidget* parent) : ThumbnailList(look, parent)
{
    setAccessibleName(tr("Stamps"));
}

StampList::~StampList() = default;

QStringList StampList::selectedCaptions() const
{
    QStringList captions;
    if (!selectionModel())
        return captions;
    // The selection keeps the order in which entries were selected.
    for (const QModelIndex& index : selectionModel()->selection().indexes())
        captions << index.data(Qt::DisplayRole).toString();
    return captions;
}

void StampList::mousePressEvent(QMouseEvent* event)
{
    // Only a left press that lands on an entry arms a drag. A press on empty space leaves moves to
    // the base list.
    m_pressedOnEntry =
        event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
    ThumbnailList::mousePressEvent(event);
}

void StampList::mouseMoveEvent(QMouseEvent* event)
{
    imvStampsMouseMove(event);
}

void StampList::imvStampsMouseMove(QMouseEvent* event)
{
    // Moves without the left button, or after a press that missed every entry, keep the list's
    // normal behaviour.
    if (!(event->buttons() & Qt::LeftButton) || !m_pressedOnEntry) {
        ThumbnailList::mouseMoveEvent(event);
        return;
    }
    // The drag data is made once, on the first qualifying move. With nothing selected the move is
    // swallowed and no drag starts.
    if (!m_drag) {
        const QStringList captions = selectedCaptions();
        if (captions.isEmpty())
            return;
        // The list stops selecting with the mouse while the drag lasts.
        m_drag = std::make_unique<StampDragData>(this, captions);
        // Pushed once per drag; each way a drag ends (release or Escape) pops it once.
        QGuiApplication::setOverrideCursor(Qt::DragCopyCursor);
    }
    QWidget* target = targetAt(event->globalPosition());
    // On a change of widget, the old target gets a leave event only if it had accepted. The new
    // one's answer to drag enter decides whether it gets moves and the drop.
    if (target != m_target) {
        leaveTarget();
        m_target = target;
        if (m_target) {
            QDragEnterEvent enter(m_target->mapFromGlobal(event->globalPosition()).toPoint(),
                                  Qt::CopyAction, m_drag.get(), event->buttons(),
                                  event->modifiers());
            QCoreApplication::sendEvent(m_target, &enter);
            m_targetAccepts = enter.isAccepted();
        }
    }
    // A target may withdraw acceptance on any move, and then it gets no drop.
    if (m_target && m_targetAccepts) {
        QDragMoveEvent move(m_target->mapFromGlobal(event->globalPosition()).toPoint(),
                            Qt::CopyAction, m_drag.get(), event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(m_target, &move);
        m_targetAccepts = move.isAccepted();
    }
}

void StampList::mouseReleaseEvent(QMouseEvent* event)
{
    // A release while no drag exists only disarms the press and goes to the base list.
    if (m_drag && event->button() == Qt::LeftButton) {
        imvStampsEndDrag(event);
        return;
    }
    m_pressedOnEntry = false;
    ThumbnailList::mouseReleaseEvent(event);
}

void StampList::imvStampsEndDrag(QMouseEvent* event)
{
    // The drop goes to the widget under the pointer now, if it took the
    // drag when the pointer came over it.
    QWidget* target = targetAt(event->globalPosition());
    // The pointer ended over a different widget than the last one entered, so that one is left
    // first.
    if (target != m_target)
        leaveTarget();
    bool dropped = false;
    // The drop goes only to a widget that is both under the pointer now and accepted on its last
    // event.
    if (target && target == m_target && m_targetAccepts) {
        QDropEvent drop(target->mapFromGlobal(event->globalPosition()), Qt::CopyAction,
                        m_drag.get(), event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(target, &drop);
        dropped = drop.isAccepted();
    }
    // State is cleared before dragEnded(), so a handler already sees isDragging() as false.
    m_target = nullptr;
    m_targetAccepts = false;
    m_drag.reset();
    m_pressedOnEntry = false;
    QGuiApplication::restoreOverrideCursor();
    emit dragEnded(dropped);
}

void StampList::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels the drag the same way a release does, but without a drop and with
    // dragEnded(false).
    if (m_drag && event->key() == Qt::Key_Escape) {
        leaveTarget();
        m_target = nullptr;
        m_drag.reset();
        m_pressedOnEntry = false;
        QGuiApplication::restoreOverrideCursor();
        emit dragEnded(false);
        return;
    }
    ThumbnailList::keyPressEvent(event);
}

QWidget* StampList::targetAt(const QPointF& globalPoint) const
{
    QWidget* top = window();
    // childAt() gives the deepest child widget at that point, or null outside every child of the
    // window.
    QWidget* under = top->childAt(top->mapFromGlobal(globalPoint).toPoint());
    // Dropping back onto the list itself does nothing.
    if (under == this || isAncestorOf(under))
        return nullptr;
    return under;
}

void StampList::leaveTarget()
{
    // A leave event goes only to a target that accepted the enter, matching what Qt's own drag
    // delivery sends.
    if (m_target && m_targetAccepts) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_target, &leave);
    }
    m_targetAccepts = false;
}
