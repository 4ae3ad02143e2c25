// Replays a 200-step drag of a 1000 x 600 picture layer over a 2480 x 3508
// page (A4 at 300 dpi) in the page view, at 100 % and at the fit zoom, and
// prints the median and worst time of one frame (the mouse move handled and
// the damaged part painted). Then reports the memory a page with ten layers
// takes. Run by hand: QT_QPA_PLATFORM=offscreen bench_layer_drag
#include "editor/core/LayerStack.h"
#include "editor/ui/LayerSelectTool.h"
#include "editor/ui/PageView.h"
#include "page/core/Page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// A4 at 300 dpi, so each zoom and drag works on a page of about 8.7 million pixels.
constexpr QSize kPage(2480, 3508);
constexpr QSize kPicture(1000, 600);
constexpr QSize kViewport(1200, 900);
constexpr int kSteps = 200;
constexpr int kLayersForMemory = 10;

// A white 1-bit page with black bars 25 px high every 50 px, from y = 200 while y < 3308, so 63
// bars, each 2180 px wide. The bars are painted on an RGB32 copy, which is then reduced back to 1
// bit.
QImage FaxPage()
{
    QImage page(kPage, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    QImage text = page.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&text);
    for (int y = 200; y < kPage.height() - 200; y += 50)
        painter.fillRect(150, y, kPage.width() - 300, 25, Qt::black);
    painter.end();
    return text.convertToFormat(QImage::Format_Mono);
}

// The dragged layer: a blue 1000 x 600 picture with a black ellipse inset 20 px, placed at page
// point (300, 400).
Layer Picture()
{
    Layer layer;
    layer.image = QImage(kPicture, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&layer.image);
    painter.fillRect(layer.image.rect(), QColor(30, 60, 200));
    painter.setPen(QPen(Qt::black, 12));
    painter.drawEllipse(layer.image.rect().adjusted(20, 20, -20, -20));
    painter.end();
    layer.transparency = 127;
    layer.position = QPoint(300, 400);
    return layer;
}

// Counts the paints of the view, to make sure each frame was drawn.
class PaintCounter : public QObject
{
public:
    // Never reset, so each DragAt makes a counter of its own.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The event is passed on, not consumed, so counting does not stop the view from painting.
        return QObject::eventFilter(watched, event);
    }
};

void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // The cause is always the left button; `buttons` is the state after the event, so a release
    // passes NoButton.
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void DragAt(PageView& view, double zoom, const char* label)
{
    // The page becomes layer 0 and the picture layer 1, which the press and the final position
    // check refer to.
    LayerStack stack = LayerStack::fromPage(Page(FaxPage(), PageParameters()));
    stack.addLayer(Picture());
    view.setLayers(std::move(stack));
    view.setZoom(zoom);
    QApplication::processEvents();

    QWidget* surface = view.viewport();
    const Layer& layer = view.layers().layer(1);
    // The press lands 50 page pixels inside the picture's corner, mapped to view pixels, so the
    // zoom does not move it off the layer.
    QPoint pointer = view.mapFromPage(QPointF(layer.position) + QPointF(50, 50)).toPoint();
    Send(surface, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    QApplication::processEvents();

    std::vector<double> frames;
    PaintCounter counter;
    surface->installEventFilter(&counter);
    QElapsedTimer clock;
    for (int step = 0; step < kSteps; ++step) {
        // Twenty steps right by 3, then twenty left by 3, always down by 2: over 200 steps x
        // returns to its start and y grows by 400 view pixels.
        pointer += QPoint(step % 40 < 20 ? 3 : -3, 2);
        clock.start();
        Send(surface, QEvent::MouseMove, pointer, Qt::LeftButton);
        QApplication::processEvents(); // the damaged part is painted
        // Each frame covers the move and the paint it queued, in milliseconds.
        frames.push_back(clock.nsecsElapsed() / 1e6);
    }
    surface->removeEventFilter(&counter);
    clock.start();
    Send(surface, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
    QApplication::processEvents();
    const double drop = clock.nsecsElapsed() / 1e6;

    // The drag really moved the layer (a bench that moved nothing would
    // time nothing).
    const QPoint moved = view.layers().layer(1).position;
    // With 200 frames the median is entry 100, the 95th percentile entry 190 and the worst the
    // last.
    std::sort(frames.begin(), frames.end());
    std::printf("%-10s zoom %6.1f %%: median %6.2f ms, 95th %6.2f ms, worst %6.2f ms a frame; "
                "drop %6.1f ms; layer dropped at (%d, %d), %d frames painted\n",
                label, view.zoom(), frames[frames.size() / 2], frames[frames.size() * 95 / 100],
                frames.back(), drop, moved.x(), moved.y(), counter.paints);
}

// Returns -1 when the file cannot be read or has no VmRSS line. A line such as "VmRSS:   52340 kB"
// gives 52340.
long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

void MemoryOfTenLayers(PageView& view)
{
    // The view is emptied first, so the earlier drag's layers are not counted in the starting
    // figure.
    view.setLayers(LayerStack());
    QApplication::processEvents();
    const long before = ResidentKilobytes();
    LayerStack stack = LayerStack::fromPage(Page(FaxPage(), PageParameters()));
    // Nine pictures plus the page make ten layers. Each picture is 1000 x 600 x 4 bytes, so the
    // pictures alone take 21.6 million bytes.
    for (int i = 0; i < kLayersForMemory - 1; ++i) {
        Layer layer = Picture();
        layer.position = QPoint(100 + 100 * i, 200 + 300 * i);
        stack.addLayer(std::move(layer));
    }
    qint64 layerBytes = 0;
    for (const Layer& layer : stack.layers())
        layerBytes += layer.image.sizeInBytes();
    view.setLayers(std::move(stack));
    QApplication::processEvents();
    const qint64 viewBytes = view.composite().sizeInBytes() + view.scaledComposite().sizeInBytes();
    std::printf("page with %d layers: layer pictures %.1f MB, view composite %.1f MB, "
                "resident growth %.1f MB\n",
                kLayersForMemory, layerBytes / 1048576.0, viewBytes / 1048576.0,
                (ResidentKilobytes() - before) / 1024.0);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PageView view;
    view.setTool(std::make_unique<LayerSelectTool>());
    view.resize(kViewport);
    view.show();
    // The window is shown and painted before the first timing starts.
    QApplication::processEvents();

    DragAt(view, 100.0, "100 %");
    view.setZoom(100.0);
    // The fit zoom is read with only the page in the view; DragAt then adds the picture itself.
    const double fit = [&] {
        LayerStack stack = LayerStack::fromPage(Page(FaxPage(), PageParameters()));
        view.setLayers(std::move(stack));
        return view.fitZoom();
    }();
    DragAt(view, fit, "fit");
    MemoryOfTenLayers(view);
    return 0;
}
