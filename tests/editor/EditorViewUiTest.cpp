// The view options and zoom: the zoom track bar and the view following each
// other within 5 to 500 %, and how "Best Quality" and "Alpha Channel" change
// what the view draws.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/ui/PageView.h"

#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

using namespace editorui;

namespace {
void CtrlWheel(PageView& view, int steps)
{
    const QPointF centre = QPointF(view.viewport()->rect().center());
    QWheelEvent wheel(centre, view.viewport()->mapToGlobal(centre), QPoint(),
                      QPoint(0, steps * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
}

QSlider& TrackBar(TFaxEditForm& editor)
{
    return *editor.findChild<QSlider*>(QStringLiteral("TrackBar2"));
}
} // namespace

class EditorViewUiTest : public EditorWindowTest
{
};

TEST_F(EditorViewUiTest, TheTrackBarFollowsTheViewsZoomWithinFiveToFiveHundred)
{
    struct Case
    {
        const char* label;
        double start;
        double proposed; // a zoom set on the view; 0: one Ctrl+wheel step
        int wheelSteps;
        double viewZoom;
        int trackBar;
    };
    const Case cases[] = {
        {"800 % proposed", 100, 800, 0, 500, 500},
        {"3 % proposed", 100, 3, 0, 5, 5},
        {"a fraction stays on the view, whole on the track bar", 100, 150.7, 0, 150.7, 150},
        {"wheel in at the top", 500, 0, 1, 500, 500},
        {"wheel in below it", 300, 0, 1, 375, 375},
        {"wheel out at the bottom", 5, 0, -1, 5, 5},
    };
    TFaxEditForm& editor = openEditor(QString());
    PageView& view = *editor.ImageEnView1();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TrackBar(editor).setValue(static_cast<int>(c.start));
        ASSERT_DOUBLE_EQ(view.zoom(), c.start);

        if (c.wheelSteps != 0)
            CtrlWheel(view, c.wheelSteps);
        else
            view.setZoom(c.proposed);

        EXPECT_DOUBLE_EQ(view.zoom(), c.viewZoom);
        EXPECT_EQ(TrackBar(editor).value(), c.trackBar);
    }
}

TEST_F(EditorViewUiTest, MovingTheTrackBarZoomsTheView)
{
    struct Case
    {
        const char* label;
        int position;
        double zoom;
    };
    const Case cases[] = {
        {"150", 150, 150},
        {"beyond the end, from code", 1000, 500},
        {"below the start, from code", 2, 5},
    };
    TFaxEditForm& editor = openEditor(QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TrackBar(editor).setValue(c.position);
        EXPECT_DOUBLE_EQ(editor.ImageEnView1()->zoom(), c.zoom);
    }
    // The user's own keys on the track bar move it, and the view with it.
    TrackBar(editor).setValue(150);
    TrackBar(editor).setFocus();
    QTest::keyClick(&TrackBar(editor), Qt::Key_Right);
    EXPECT_EQ(TrackBar(editor).value(), 151);
    EXPECT_DOUBLE_EQ(editor.ImageEnView1()->zoom(), 151);
}

TEST_F(EditorViewUiTest, AlphaChannelOffDrawsEveryLayerOpaque)
{
    TFaxEditForm& editor = openEditor(QString());
    PageView& view = *editor.ImageEnView1();
    Layer glass;
    glass.image = QImage(40, 40, QImage::Format_ARGB32);
    glass.image.fill(QColor(0, 0, 255, 64)); // a faint blue over the white page
    glass.position = QPoint(300, 300);
    view.layers().addLayer(std::move(glass));
    view.refresh();
    QAction& alpha = *editor.action(QStringLiteral("acViewAlphaChannel"));
    ASSERT_TRUE(alpha.isChecked());
    const QPoint inside(310, 310);

    const QColor honoured = view.composite().pixelColor(inside);
    alpha.trigger();
    const QColor ignored = view.composite().pixelColor(inside);
    alpha.trigger();

    EXPECT_GT(honoured.red(), 150) << "a faint tint over white";
    EXPECT_LT(ignored.red(), 20) << "the layer's own colour, opaque";
    EXPECT_EQ(view.composite().pixelColor(inside), honoured);
    EXPECT_EQ(view.layers().layer(1).image.pixelColor(0, 0).alpha(), 64);
}

TEST_F(EditorViewUiTest, BestQualitySmoothsTheMagnifiedPage)
{
    TFaxEditForm& editor = openEditor(QString());
    PageView& view = *editor.ImageEnView1();
    // A checkerboard of single pixels: magnified without a filter it stays
    // black and white, through a linear filter it shows greys.
    QImage board(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    view.setLayers(LayerStack::fromPage(Page(board, PageParameters())));
    TrackBar(editor).setValue(300);

    const auto greysShown = [&view] {
        const QImage shot = view.viewport()->grab().toImage();
        const QRectF inner(4, 4, 56, 56);
        int greys = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                if (!inner.contains(view.mapToPage(QPoint(x, y))))
                    continue;
                const int grey = qGray(shot.pixel(x, y));
                greys += grey > 40 && grey < 215;
            }
        return greys;
    };
    const int plain = greysShown();
    editor.action(QStringLiteral("acViewBestQuality"))->trigger();
    const int smoothed = greysShown();

    EXPECT_EQ(plain, 0);
    EXPECT_GT(smoothed, 100);
}
