// Replays a 200-step drag of one selected box among 500 mixed objects (boxes,
// ellipses, lines with arrow heads, texts, polylines, memos) over a 2480 x 3508
// page (A4 at 300 dpi) in the page view, at 100 % and at the fit zoom, and
// prints the median and worst time of one frame (the mouse move handled and
// the damaged part painted), against a whole redraw. Run by hand: QT_QPA_PLATFORM=offscreen
// bench_object_drag
#include "editor/core/LayerStack.h"
#include "editor/core/PageObject.h"
#include "editor/ui/ObjectTools.h"
#include "editor/ui/PageView.h"
#include "page/core/Page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr QSize kPage(2480, 3508);
constexpr QSize kViewport(1200, 900);
constexpr int kObjects = 500;
constexpr int kSteps = 200;
constexpr quint32 kSeed = 13;
const QRectF kDragged(600, 700, 300, 200);

QImage FaxPage()
{
    QImage page(kPage, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int y = 200; y < kPage.height() - 200; y += 50)
        painter.fillRect(150, y, kPage.width() - 300, 25, Qt::black);
    painter.end();
    return page.convertToFormat(QImage::Format_Mono);
}

// One object of every kind in turn, in varied styles, all over the page; the
// same page every run.
std::unique_ptr<PageObject> MixedObject(int i, QRandomGenerator& random)
{
    constexpr PageObject::Kind kKinds[] = {PageObject::Kind::Box,      PageObject::Kind::Ellipse,
                                           PageObject::Kind::Line,     PageObject::Kind::Text,
                                           PageObject::Kind::Polyline, PageObject::Kind::Memo};
    const PageObject::Kind kind = kKinds[i % std::size(kKinds)];
    ObjectStyle style;
    style.penWidth = 1 + random.bounded(5);
    style.penStyle = static_cast<ObjectStyle::PenStyle>(random.bounded(5));
    style.brushStyle = static_cast<ObjectStyle::BrushStyle>(random.bounded(8));
    style.penColor = QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256));
    style.brushColor = QColor::fromRgb(random.bounded(256), random.bounded(256), 200);
    style.beginShape = static_cast<ObjectStyle::LineEnd>(random.bounded(3));
    style.endShape = static_cast<ObjectStyle::LineEnd>(random.bounded(3));
    style.fontFamily = QStringLiteral("DejaVu Sans");
    style.fontSize = 8 + random.bounded(10);
    style.textAngle = i % 7 == 0 ? 150 : 0;
    style.transparency = i % 5 == 0 ? 160 : ObjectStyle::kOpaque;
    const QPointF at(random.bounded(kPage.width() - 400), random.bounded(kPage.height() - 300));
    const QSizeF size(80 + random.bounded(320), 40 + random.bounded(220));
    if (kind == PageObject::Kind::Polyline) {
        QVector<QPointF> points;
        for (int p = 0; p < 5; ++p)
            points << at + QPointF(random.bounded(size.width()), random.bounded(size.height()));
        return std::make_unique<PageObject>(kind, points, style);
    }
    auto object = std::make_unique<PageObject>(kind, QRectF(at, size), style);
    if (object->isText())
        object->setText(QStringLiteral("Invoice %1: please call back").arg(i));
    return object;
}

LayerStack PageWithObjects()
{
    LayerStack stack = LayerStack::fromPage(Page(FaxPage(), PageParameters()));
    QRandomGenerator random(kSeed);
    for (int i = 0; i < kObjects - 1; ++i)
        stack.addObject(MixedObject(i, random));
    // The dragged box lies on top, so that a press on it picks it.
    ObjectStyle style;
    style.penWidth = 4;
    style.brushStyle = ObjectStyle::BrushStyle::DiagCross;
    stack.addObject(std::make_unique<PageObject>(PageObject::Kind::Box, kDragged, style));
    return stack;
}

void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Counts the paints of the view and the area they cover, to make sure each
// frame was drawn and only its damaged part.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            pixels += qint64(area.width()) * area.height();
        }
        return QObject::eventFilter(watched, event);
    }
};

void DragAt(PageView& view, double zoom, const char* label)
{
    view.setLayers(PageWithObjects());
    view.setZoom(zoom);
    QApplication::processEvents();
    QWidget* surface = view.viewport();
    // Bring the box into sight and select it with a click.
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(0);
    QPoint pointer = view.mapFromPage(kDragged.center()).toPoint();
    Send(surface, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    Send(surface, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
    QApplication::processEvents();
    if (view.selectedObjects() != std::vector<int>{kObjects - 1}) {
        std::printf("%-10s the box was not selected\n", label);
        return;
    }
    Send(surface, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    QApplication::processEvents();

    std::vector<double> frames;
    PaintCounter counter;
    surface->installEventFilter(&counter);
    QElapsedTimer clock;
    for (int step = 0; step < kSteps; ++step) {
        pointer += QPoint(step % 40 < 20 ? 3 : -3, 2);
        clock.start();
        Send(surface, QEvent::MouseMove, pointer, Qt::LeftButton);
        QApplication::processEvents(); // the damaged part is painted
        frames.push_back(clock.nsecsElapsed() / 1e6);
    }
    surface->removeEventFilter(&counter);
    clock.start();
    Send(surface, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
    QApplication::processEvents();
    const double drop = clock.nsecsElapsed() / 1e6;

    // The drag really moved the box (a bench that moved nothing would time
    // nothing).
    const QPointF moved = view.pageObject(kObjects - 1)->rect().topLeft();
    // For comparison: what one frame would cost if the whole page were
    // composited and drawn again.
    std::vector<double> whole;
    for (int i = 0; i < 5; ++i) {
        clock.start();
        view.refresh();
        QApplication::processEvents();
        whole.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(whole.begin(), whole.end());
    std::sort(frames.begin(), frames.end());
    const double viewportPixels = double(surface->width()) * surface->height();
    std::printf("%-6s zoom %6.1f %%: median %6.2f ms, 95th %6.2f ms, worst %6.2f ms a frame; "
                "drop %6.1f ms; box at (%.0f, %.0f); %d paints covering %.1f %% of the view "
                "each on average; a whole redraw %.1f ms\n",
                label, view.zoom(), frames[frames.size() / 2], frames[frames.size() * 95 / 100],
                frames.back(), drop, moved.x(), moved.y(), counter.paints,
                counter.paints ? 100.0 * counter.pixels / counter.paints / viewportPixels : 0.0,
                whole[whole.size() / 2]);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PageView view;
    view.setTool(std::make_unique<ObjectSelectTool>());
    view.resize(kViewport);
    view.show();
    QApplication::processEvents();

    DragAt(view, 100.0, "100 %");
    const double fit = [&] {
        view.setLayers(LayerStack::fromPage(Page(FaxPage(), PageParameters())));
        return view.fitZoom();
    }();
    DragAt(view, fit, "fit");
    return 0;
}
