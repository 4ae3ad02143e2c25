#pragma once

#include "editor/ui/ThumbnailList.h"

#include <QMimeData>
#include <QPointer>
#include <QStringList>

// What a drag out of the stamp list carries: the captions of the dragged
// stamps in the order they were selected, and the list they come from, so
// that a drop target can accept drags from that one list only.
class StampDragData : public QMimeData
{
    Q_OBJECT

public:
    StampDragData(const QWidget* source, QStringList captions);
    const QWidget* source() const { return m_source; }
    const QStringList& captions() const { return m_captions; }
    static QString mimeType();

private:
    QPointer<const QWidget> m_source;
    QStringList m_captions;
};

// The stamp list `imvStamps`. Moving the mouse with the left button held
// stops the list's own selecting and starts dragging the selected stamps at
// once. The drop target always lies in the same window (the page view), so
// the list delivers Qt's drag and drop events to the widget under the
// pointer itself: drag enter, move and leave while the mouse moves, and the
// drop when the button is released over a widget that accepted the drag.
class StampList : public ThumbnailList
{
    Q_OBJECT

public:
    explicit StampList(const ThumbnailLook& look, QWidget* parent = nullptr);
    ~StampList() override;

    bool isDragging() const { return m_drag != nullptr; }
    // The captions of the selected stamps, in the order of selection.
    QStringList selectedCaptions() const;

signals:
    // A drag of stamps has ended, dropped (accepted) or not.
    void dragEnded(bool dropped);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void imvStampsMouseMove(QMouseEvent* event);
    void imvStampsEndDrag(QMouseEvent* event);
    // The widget of the same window under a point of the screen.
    QWidget* targetAt(const QPointF& globalPoint) const;
    void leaveTarget();

    bool m_pressedOnEntry = false;
    std::unique_ptr<StampDragData> m_drag;
    QPointer<QWidget> m_target;
    bool m_targetAccepts = false;
};
