#pragma once

#include "editor/core/VectorObject.h"

#include <QColor>
#include <QString>
#include <QVector>

// The style every drawn object carries, and the view's defaults for the next
// object drawn.
struct ObjectStyle
{
    enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
    enum class BrushStyle {
        Solid,
        Clear,
        Horizontal,
        Vertical,
        FDiagonal,
        BDiagonal,
        Cross,
        DiagCross
    };
    enum class Alignment { LeftJustify, RightJustify, Center, Justify };
    enum class LineEnd { None, INArrow, OUTArrow };
    static constexpr int kOpaque = 255;

    QColor penColor = Qt::black; // also the colour of a text
    PenStyle penStyle = PenStyle::Solid;
    int penWidth = 1; // page pixels
    QColor brushColor = Qt::white;
    BrushStyle brushStyle = BrushStyle::Clear;
    QString fontFamily;
    int fontSize = 12; // points; 0: the text takes the height of its box
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int textAngle = 0; // tenths of a degree, counter-clockwise
    Alignment alignment = Alignment::LeftJustify;
    LineEnd beginShape = LineEnd::None;
    LineEnd endShape = LineEnd::None;
    bool selectable = true;
    bool moveable = true;
    bool sizeable = true;
    bool visible = true;
    int transparency = kOpaque; // 0 invisible to 255 opaque
    // A text's box takes the width of its text (a memo's the height of its
    // lines) when in-place editing ends.
    bool textAutoSize = false;
    // The in-place editor refuses changes of font and colour.
    bool fontLock = false;
};

// The font texts are drawn in, as the font dialog edits it: the font, and the
// colour it gives a text.
struct TextFont
{
    QString family;
    int size = 12; // points; 0: the text takes the height of its box
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    // Writes the font into a style; the colour goes to the pen, which is
    // the colour of a text.
    void applyTo(ObjectStyle& style) const;
    // The font of a style; its colour is not read back (the pen colour may
    // have replaced it).
    void readFrom(const ObjectStyle& style);
    bool operator==(const TextFont& other) const;
    bool operator!=(const TextFont& other) const { return !(*this == other); }
};

// A line, box, ellipse, one-line text, polyline or multi-line memo over the
// page. Its geometry is in page pixels; its shape is kept on paper (see
// ObjectPaintContext), so that it prints as the user drew it in the view.
class PageObject : public VectorObject
{
public:
    enum class Kind { Line, Box, Ellipse, Text, Polyline, Memo };

    // A box, ellipse, text or memo in rect; a line from the rect's top-left to
    // its bottom-right corner.
    PageObject(Kind kind, const QRectF& rect, const ObjectStyle& style);
    // A line or polyline through the points (at least two).
    PageObject(Kind kind, const QVector<QPointF>& points, const ObjectStyle& style);

    Kind kind() const { return m_kind; }
    bool isText() const { return m_kind == Kind::Text || m_kind == Kind::Memo; }
    // Box, ellipse, text and memo: their rectangle; line and polyline: the
    // rectangle around their points.
    QRectF rect() const;
    // Moves and stretches the object so that rect() becomes rect: the points
    // of a line or polyline keep their places relative to it.
    void setRect(const QRectF& rect);
    void moveBy(const QPointF& offset);
    const QVector<QPointF>& points() const { return m_points; }

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    const ObjectStyle& style() const { return m_style; }
    ObjectStyle& style() { return m_style; }

    // Whether a page point lies on the object: inside a box, ellipse or text,
    // or within tolerance (page pixels) of a line.
    bool contains(const QPointF& point, double tolerance, double pixelAspect = 1.0) const;

    QRectF bounds() const override;
    void paint(QPainter& painter, const ObjectPaintContext& context) const override;
    std::unique_ptr<VectorObject> clone() const override;

private:
    Kind m_kind;
    QRectF m_rect;             // box, ellipse, text, memo
    QVector<QPointF> m_points; // line, polyline
    QString m_text;
    ObjectStyle m_style;
};
