#include "editor/ui/EditorIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>
#include <utility>

namespace {

// Every picture is drawn on a 24 by 24 grid and scaled to the size asked for.
constexpr qreal kGrid = 24.0;
constexpr qreal kStroke = 1.6;

const QColor kInk(0x20, 0x20, 0x20);
const QColor kPaper(Qt::white);
const QColor kFolder(0xE8, 0xB8, 0x3A);
const QColor kAccent(0x2A, 0x5C, 0xAA);
const QColor kFill(0xB8, 0xD0, 0xF0);

struct Colours
{
    QColor ink;
    QColor paper;
    QColor folder;
    QColor accent;
    QColor fill;
};

// A disabled command shows its picture in greys, as Qt does for pixmaps.
Colours coloursFor(QIcon::Mode mode)
{
    if (mode != QIcon::Disabled)
        return {kInk, kPaper, kFolder, kAccent, kFill};
    const QColor grey(0xA0, 0xA0, 0xA0);
    const QColor light(0xE0, 0xE0, 0xE0);
    return {grey, light, light, grey, light};
}

using Drawing = std::function<void(QPainter&, const Colours&)>;

QPen inkPen(const Colours& colours, qreal width = kStroke, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(colours.ink, width, style, Qt::RoundCap, Qt::RoundJoin);
}

void drawOpen(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c));
    p.setBrush(c.folder.darker(115));
    p.drawPolygon(QPolygonF({{2, 6}, {9, 6}, {11, 8}, {20, 8}, {20, 19}, {2, 19}}));
    p.setBrush(c.folder);
    p.drawPolygon(QPolygonF({{2, 19}, {6, 11}, {23, 11}, {19, 19}}));
}

void drawSave(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c));
    p.setBrush(c.accent);
    p.drawPolygon(QPolygonF({{3, 3}, {18, 3}, {21, 6}, {21, 21}, {3, 21}}));
    p.setBrush(c.paper);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.drawRect(QRectF(6, 14, 12, 7));
}

void drawPrint(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c));
    p.setBrush(c.paper);
    p.drawRect(QRectF(7, 2, 10, 7));
    p.setBrush(c.fill.darker(130));
    p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
    p.setBrush(c.paper);
    p.drawRect(QRectF(7, 15, 10, 7));
    p.drawLine(QPointF(9, 18), QPointF(15, 18));
}

// A capital A made of strokes, so that no font is needed.
void drawLetterA(QPainter& p, const QRectF& box)
{
    const QPointF top(box.center().x(), box.top());
    p.drawLine(QPointF(box.left(), box.bottom()), top);
    p.drawLine(top, QPointF(box.right(), box.bottom()));
    const qreal barY = box.top() + box.height() * 0.62;
    const qreal inset = box.width() * 0.31;
    p.drawLine(QPointF(box.left() + inset * 0.65, barY), QPointF(box.right() - inset * 0.65, barY));
}

void drawFontSelect(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c, 2.4));
    drawLetterA(p, QRectF(4, 3, 16, 15));
    p.setPen(QPen(c.accent, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 21), QPointF(21, 21));
}

void drawArrowHead(QPainter& p, QPointF tip, qreal direction)
{
    p.drawLine(tip, tip + QPointF(-3 * direction, -3));
    p.drawLine(tip, tip + QPointF(-3 * direction, 3));
}

void drawFontStretch(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c, 2.2));
    drawLetterA(p, QRectF(2, 2, 20, 12));
    p.setPen(QPen(c.accent, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 19), QPointF(22, 19));
    drawArrowHead(p, QPointF(22, 19), 1);
    drawArrowHead(p, QPointF(2, 19), -1);
}

void drawLayers(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c));
    const QPolygonF sheet({{12, 0}, {22, 5}, {12, 10}, {2, 5}});
    const QColor fills[] = {c.fill.darker(125), c.fill, c.paper};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(fills[i]);
        p.drawPolygon(sheet.translated(0, 12 - i * 5));
    }
}

void drawPointer(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c));
    p.setBrush(c.paper);
    p.drawPolygon(QPolygonF({{6, 2}, {6, 19}, {10, 15}, {13, 22}, {16, 21}, {13, 14}, {18, 14}}));
}

void drawDashedRectangle(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c, kStroke, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 5, 18, 14));
}

void drawDashedPolygon(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c, kStroke, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({{4, 8}, {12, 3}, {21, 9}, {17, 21}, {6, 18}}));
}

void drawBox(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c, 2.0));
    p.setBrush(c.fill);
    p.drawRect(QRectF(3, 5, 18, 14));
}

void drawEllipse(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c, 2.0));
    p.setBrush(c.fill);
    p.drawEllipse(QRectF(2, 5, 20, 14));
}

void drawText(QPainter& p, const Colours& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawRect(QRectF(4, 3, 16, 3.5));
    p.drawRect(QRectF(10.2, 3, 3.6, 18));
    p.drawRect(QRectF(8, 19, 8, 2));
}

void drawPolyline(QPainter& p, const Colours& c)
{
    const QPolygonF points({{2, 19}, {8, 6}, {15, 16}, {22, 4}});
    p.setPen(inkPen(c, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    for (const QPointF& point : points)
        p.drawEllipse(point, 2, 2);
}

void drawMemo(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c));
    p.setBrush(c.paper);
    p.drawRect(QRectF(4, 2, 16, 20));
    for (qreal y = 7; y < 20; y += 4)
        p.drawLine(QPointF(7, y), QPointF(17, y));
}

void drawSend(QPainter& p, const Colours& c)
{
    p.setPen(inkPen(c));
    p.setBrush(c.paper);
    p.drawPolygon(QPolygonF({{2, 11}, {22, 3}, {16, 21}, {11, 14}}));
    p.setBrush(c.fill);
    p.drawPolygon(QPolygonF({{11, 14}, {22, 3}, {10, 20}}));
}

const std::pair<const char*, void (*)(QPainter&, const Colours&)> kDrawings[] = {
    {"acFileOpen", drawOpen},
    {"acFileSave", drawSave},
    {"acPrint", drawPrint},
    {"acFontSel", drawFontSelect},
    {"acFontStretch", drawFontStretch},
    {"acSelLayers", drawLayers},
    {"acSelObjects", drawPointer},
    {"acSelRectangle", drawDashedRectangle},
    {"acSelPolygon", drawDashedPolygon},
    {"acPutBox", drawBox},
    {"acPutEllipse", drawEllipse},
    {"acPutText", drawText},
    {"acPutPolyline", drawPolyline},
    {"acPutMemo", drawMemo},
    {"acSendFax", drawSend},
};

// Paints a drawing at whatever size and state a button asks for.
class DrawnIconEngine : public QIconEngine
{
public:
    explicit DrawnIconEngine(Drawing drawing) : m_drawing(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate((rect.width() - side) / 2.0, (rect.height() - side) / 2.0);
        painter->scale(side / kGrid, side / kGrid);
        m_drawing(*painter, coloursFor(mode));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(m_drawing); }

private:
    Drawing m_drawing;
};

} // namespace

QIcon EditorIcons::forAction(const QString& actionName)
{
    for (const auto& [name, drawing] : kDrawings) {
        if (actionName == QLatin1String(name))
            return QIcon(new DrawnIconEngine(drawing));
    }
    return QIcon();
}
