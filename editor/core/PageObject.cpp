/*
 * Draws, measures and hit-tests the objects drawn over a page, each with an ObjectStyle. Lines and
 * polylines are kept as points, while boxes, ellipses, texts and memos are kept as a normalized
 * rectangle. Geometry is stored in page pixels. paint and the line test in contains work on paper,
 * where y is multiplied by the pixel aspect so that one unit is a horizontal pixel both ways.
 * File-local helpers map the style's enums onto Qt pens, brushes and alignments, and give the
 * arrow size and the distance from a point to a segment. TextFont copies a font and its colour
 * into and out of a style.
 */
#include "editor/core/PageObject.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {
// Font sizes are in points, so a size in pixels is points × dpi / 72.
constexpr double kPointsPerInch = 72.0;
// Arrow heads grow with the pen, from a readable minimum.
constexpr double kArrowMinimum = 8.0;
constexpr double kArrowPerPenWidth = 3.0;
// Texts keep a little room from the box's edge.
constexpr double kTextMargin = 2.0;

// Solid and InsideFrame both give a solid line; InsideFrame differs only by the inset that paint
// applies.
Qt::PenStyle QtPenStyle(ObjectStyle::PenStyle style)
{
    switch (style) {
    case ObjectStyle::PenStyle::Dash:
        return Qt::DashLine;
    case ObjectStyle::PenStyle::Dot:
        return Qt::DotLine;
    case ObjectStyle::PenStyle::DashDot:
        return Qt::DashDotLine;
    case ObjectStyle::PenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case ObjectStyle::PenStyle::Clear:
        return Qt::NoPen;
    case ObjectStyle::PenStyle::Solid:
    case ObjectStyle::PenStyle::InsideFrame:
        break;
    }
    return Qt::SolidLine;
}

// A value outside the listed cases falls through to no brush.
Qt::BrushStyle QtBrushStyle(ObjectStyle::BrushStyle style)
{
    switch (style) {
    case ObjectStyle::BrushStyle::Solid:
        return Qt::SolidPattern;
    case ObjectStyle::BrushStyle::Clear:
        return Qt::NoBrush;
    case ObjectStyle::BrushStyle::Horizontal:
        return Qt::HorPattern;
    case ObjectStyle::BrushStyle::Vertical:
        return Qt::VerPattern;
    case ObjectStyle::BrushStyle::FDiagonal:
        return Qt::FDiagPattern;
    case ObjectStyle::BrushStyle::BDiagonal:
        return Qt::BDiagPattern;
    case ObjectStyle::BrushStyle::Cross:
        return Qt::CrossPattern;
    case ObjectStyle::BrushStyle::DiagCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::NoBrush;
}

// Gives only the horizontal flag; paint adds the vertical one according to the kind.
int QtAlignment(ObjectStyle::Alignment alignment)
{
    switch (alignment) {
    case ObjectStyle::Alignment::RightJustify:
        return Qt::AlignRight;
    case ObjectStyle::Alignment::Center:
        return Qt::AlignHCenter;
    case ObjectStyle::Alignment::Justify:
        return Qt::AlignJustify;
    case ObjectStyle::Alignment::LeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

// A pen width of 1 gives max(8, 3) = 8; a pen width of 4 gives 12.
double ArrowLength(const ObjectStyle& style)
{
    return std::max(kArrowMinimum, kArrowPerPenWidth * style.penWidth);
}

// A filled arrow head at end, for a line arriving from `from`: OUTArrow
// points away from the line, INArrow back into it.
void PaintArrow(QPainter& painter, QPointF from, QPointF end, ObjectStyle::LineEnd shape,
                const ObjectStyle& style)
{
    if (shape == ObjectStyle::LineEnd::None)
        return;
    const QLineF line(from, end);
    // A zero-length segment has no direction, so no head is drawn.
    if (line.length() <= 0.0)
        return;
    // along is the unit direction of the line at its end and across is its perpendicular; the head
    // is a triangle as wide as it is long.
    const QPointF along = (end - from) / line.length();
    const QPointF across(-along.y(), along.x());
    const double length = ArrowLength(style);
    // For OUTArrow the tip sits on end and the base lies one length back along the line; INArrow
    // swaps them, so the tip points into the line.
    const QPointF tip = shape == ObjectStyle::LineEnd::OUTArrow ? end : end - along * length;
    const QPointF base = shape == ObjectStyle::LineEnd::OUTArrow ? end - along * length : end;
    const QPolygonF head{tip, base + across * length / 2, base - across * length / 2};
    // save and restore keep the caller's pen and brush for the rest of the object.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.penColor);
    painter.drawPolygon(head);
    painter.restore();
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double squared = QPointF::dotProduct(ab, ab);
    // t is the projection of p onto ab as a fraction of its length, clamped so the nearest point
    // stays on the segment; a zero-length segment measures to a. Example: a (0,0), b (10,0) and p
    // (15,3) give t 1.5, clamped to 1, and a distance to (10,0) of about 5.83.
    const double t =
        squared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / squared, 0.0, 1.0) : 0.0;
    return QLineF(p, a + ab * t).length();
}
} // namespace

PageObject::PageObject(Kind kind, const QRectF& rect, const ObjectStyle& style)
    : m_kind(kind), m_rect(rect), m_style(style)
{
    // A line built from a rect keeps its two corners as points without normalizing them, so the
    // order of the corners sets the line's direction. m_rect is cleared because rect() then comes
    // from the points.
    if (kind == Kind::Line || kind == Kind::Polyline) {
        m_points = {rect.topLeft(), rect.bottomRight()};
        m_rect = QRectF();
    } else {
        m_rect = rect.normalized();
    }
}

// m_rect stays empty; the points alone define the object.
PageObject::PageObject(Kind kind, const QVector<QPointF>& points, const ObjectStyle& style)
    : m_kind(kind), m_points(points), m_style(style)
{
}

QRectF PageObject::rect() const
{
    // An empty point list marks one of the rectangle kinds.
    if (m_points.isEmpty())
        return m_rect;
    return QPolygonF(m_points).boundingRect();
}

void PageObject::setRect(const QRectF& rect)
{
    if (m_points.isEmpty()) {
        m_rect = rect.normalized();
        return;
    }
    // Each point keeps its fractional place in the old bounding rectangle. Example: old rect (0,0)
    // 10×20, point (5,20), new rect at (100,0) 20×40: fx is 0.5, fy is 1, and the point becomes
    // (110,40).
    const QRectF old = this->rect();
    for (QPointF& point : m_points) {
        // A straight horizontal or vertical line has no extent to stretch
        // in that direction: it just moves.
        const double fx = old.width() > 0 ? (point.x() - old.left()) / old.width() : 0.0;
        const double fy = old.height() > 0 ? (point.y() - old.top()) / old.height() : 0.0;
        point = QPointF(rect.left() + fx * rect.width(), rect.top() + fy * rect.height());
    }
}

void PageObject::moveBy(const QPointF& offset)
{
    // Both forms are translated; only the one the kind uses has any effect.
    m_rect.translate(offset);
    for (QPointF& point : m_points)
        point += offset;
}

bool PageObject::contains(const QPointF& point, double tolerance, double pixelAspect) const
{
    // Distances are measured on paper, in horizontal pixels.
    const auto onPaper = [pixelAspect](QPointF p) { return QPointF(p.x(), p.y() * pixelAspect); };
    // A line or polyline hits when any of its segments lies within tolerance plus half the pen; a
    // single point has no segment and never hits.
    if (!m_points.isEmpty()) {
        const double reach = tolerance + m_style.penWidth / 2.0;
        for (int i = 1; i < m_points.size(); ++i) {
            if (DistanceToSegment(onPaper(point), onPaper(m_points[i - 1]), onPaper(m_points[i])) <=
                reach)
                return true;
        }
        return false;
    }
    if (m_kind == Kind::Ellipse) {
        const QRectF r = m_rect.adjusted(-tolerance, -tolerance, tolerance, tolerance);
        if (r.width() <= 0 || r.height() <= 0)
            return false;
        // The ellipse, grown by tolerance, is tested through its normalized equation in page
        // pixels: the centre gives 0 and the rim gives 1.
        const double dx = (point.x() - r.center().x()) / (r.width() / 2);
        const double dy = (point.y() - r.center().y()) / (r.height() / 2);
        return dx * dx + dy * dy <= 1.0;
    }
    // A box, text or memo hits anywhere inside its rectangle grown by tolerance.
    return m_rect.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point);
}

QRectF PageObject::bounds() const
{
    // Half the pen reaches outside the outline, and one more pixel is added; arrow heads add their
    // length because they can stick out past the end points.
    double reach = m_style.penWidth / 2.0 + 1.0;
    if (!m_points.isEmpty() && (m_style.beginShape != ObjectStyle::LineEnd::None ||
                                m_style.endShape != ObjectStyle::LineEnd::None))
        reach += ArrowLength(m_style);
    QRectF area = rect();
    if (isText() && m_style.textAngle != 0) {
        // A turned text may reach past its box's corners: allow for the
        // box's diagonal all round.
        const double half = std::hypot(area.width(), area.height()) / 2;
        // Example: a 30×40 box has a diagonal of 50, so the area becomes a 50×50 square on the
        // box's centre.
        area = QRectF(area.center() - QPointF(half, half), QSizeF(2 * half, 2 * half));
    }
    return area.adjusted(-reach, -reach, reach, reach);
}

void PageObject::paint(QPainter& painter, const ObjectPaintContext& context) const
{
    // A transparency of 0 or less draws nothing at all.
    if (!m_style.visible || m_style.transparency <= 0)
        return;
    // A missing or non-positive aspect counts as square pixels.
    const double aspect = context.pixelAspect > 0 ? context.pixelAspect : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, !context.crisp);
    painter.setRenderHint(QPainter::TextAntialiasing, !context.crisp);
    // The object's transparency scales whatever opacity the painter already has; 255 leaves it
    // unchanged.
    painter.setOpacity(painter.opacity() * m_style.transparency / double(ObjectStyle::kOpaque));
    // Draw on paper: one unit is a horizontal pixel both ways.
    painter.scale(1.0, 1.0 / aspect);
    // Points are mapped to paper by multiplying y by the aspect, and the painter scales y back by
    // 1/aspect. The result lands in page pixels, while shapes and pen widths stay uniform on
    // paper.
    const auto onPaper = [aspect](QPointF p) { return QPointF(p.x(), p.y() * aspect); };
    const QRectF box(onPaper(m_rect.topLeft()), onPaper(m_rect.bottomRight()));

    // FlatCap keeps each line end exactly at its point, where an arrow head starts.
    QPen pen(m_style.penColor, std::max(0, m_style.penWidth), QtPenStyle(m_style.penStyle),
             Qt::FlatCap, Qt::MiterJoin);
    // A width of 0 or less is drawn one unit wide.
    if (m_style.penWidth <= 0)
        pen.setWidthF(1.0);
    painter.setPen(pen);
    painter.setBrush(QBrush(m_style.brushColor, QtBrushStyle(m_style.brushStyle)));
    // InsideFrame keeps a thick pen within the object's rectangle.
    const double inset =
        m_style.penStyle == ObjectStyle::PenStyle::InsideFrame ? m_style.penWidth / 2.0 : 0.0;
    // Example: with InsideFrame, a pen width of 6 insets the rectangle by 3 on each side, so the
    // stroke's outer edge meets the box.
    const QRectF framed = box.adjusted(inset, inset, -inset, -inset);

    switch (m_kind) {
    case Kind::Box:
        painter.drawRect(framed);
        break;
    case Kind::Ellipse:
        painter.drawEllipse(framed);
        break;
    case Kind::Line:
    case Kind::Polyline: {
        QPolygonF line;
        for (const QPointF& point : m_points)
            line << onPaper(point);
        // A polyline is never filled, whatever the brush.
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        if (line.size() >= 2) {
            // The begin arrow is drawn as if the line arrived at the first point from the second,
            // so its head sits at the start.
            PaintArrow(painter, line[1], line[0], m_style.beginShape, m_style);
            PaintArrow(painter, line[line.size() - 2], line.back(), m_style.endShape, m_style);
        }
        break;
    }
    case Kind::Text:
    case Kind::Memo: {
        painter.setPen(Qt::NoPen);
        // The box is filled with the brush, without a frame, as the text's background.
        painter.drawRect(box);
        QFont font(m_style.fontFamily.isEmpty() ? painter.font().family() : m_style.fontFamily);
        font.setBold(m_style.bold);
        font.setItalic(m_style.italic);
        font.setUnderline(m_style.underline);
        font.setStrikeOut(m_style.strikeOut);
        if (context.crisp)
            font.setStyleStrategy(QFont::NoAntialias);
        if (m_style.fontSize > 0) {
            // Example: 12 points at 300 dpi gives 12 × 300 / 72 = 50 pixels; the size is never
            // below 1.
            font.setPixelSize(std::max(1, qRound(m_style.fontSize * context.dpi / kPointsPerInch)));
        } else {
            // Height 0: the line fills the box from top to bottom.
            font.setPixelSize(std::max(1, qRound(box.height())));
            // The first size equals the box height; it is then scaled by height / spacing so that
            // the font's line spacing fills the box. Example: a 40-pixel box with a spacing of 46
            // at size 40 gives 40 × 40 / 46, rounded to 35.
            const double spacing = QFontMetricsF(font).height();
            if (spacing > 0)
                font.setPixelSize(std::max(1, qRound(box.height() * box.height() / spacing)));
        }
        painter.setFont(font);
        painter.setPen(m_style.penColor);
        painter.translate(box.center());
        // The text turns about the box's centre. Qt turns clockwise with y pointing down, so the
        // counter-clockwise tenths are negated: 900 gives -90°.
        painter.rotate(-m_style.textAngle / 10.0);
        // The rectangle is centred on the origin; the margin is taken from the left and right
        // sides only.
        const QRectF local(-box.width() / 2 + kTextMargin, -box.height() / 2,
                           box.width() - 2 * kTextMargin, box.height());
        int flags = QtAlignment(m_style.alignment);
        // A memo starts at the top and wraps words; a one-line text is centred vertically.
        flags |= m_kind == Kind::Memo ? (Qt::AlignTop | Qt::TextWordWrap) : Qt::AlignVCenter;
        painter.drawText(local, flags, m_text);
        break;
    }
    }
    painter.restore();
}

// The font fields are copied one by one, and the colour goes to the pen.
void TextFont::applyTo(ObjectStyle& style) const
{
    style.fontFamily = family;
    style.fontSize = size;
    style.bold = bold;
    style.italic = italic;
    style.underline = underline;
    style.strikeOut = strikeOut;
    style.penColor = color;
}

void TextFont::readFrom(const ObjectStyle& style)
{
    family = style.fontFamily;
    size = style.fontSize;
    bold = style.bold;
    italic = style.italic;
    underline = style.underline;
    strikeOut = style.strikeOut;
}

bool TextFont::operator==(const TextFont& other) const
{
    return family == other.family && size == other.size && bold == other.bold &&
           italic == other.italic && underline == other.underline && strikeOut == other.strikeOut &&
           color == other.color;
}

// Copy-constructs the whole object, including its points, text and style.
std::unique_ptr<VectorObject> PageObject::clone() const
{
    return std::make_unique<PageObject>(*this);
}
