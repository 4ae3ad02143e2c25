// The view options and zoom: the zoom track bar and the view following each
// other within 5 to 500 %, and how "Best Quality", "Alpha Channel" and "Show
// as Fax" change what the view draws.
#include "tests/editor/EditorSupportUiTest.h"

#include "document/core/DocumentReaders.h"
#include "editor/ui/PageView.h"
#include "fax/core/FaxImage.h"
#include "page/core/PageList.h"
#include "tests/support/MixedFaxPage.h"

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

namespace {
// A piece of the mixed test page (text, highlights, a ramp, a picture):
// small enough to be seen whole at 100 %, varied enough that halftones,
// crisp text and resampling all show.
QImage MixedPiece()
{
    const mixedpage::MixedPage page = mixedpage::make();
    const QRect piece = page.ramp.united(page.photo).united(page.textBoxes.front());
    return page.image.copy(piece.intersected(QRect(piece.topLeft(), QSize(560, 420))))
        .convertToFormat(QImage::Format_RGB32);
}

// The 1-bit page the fax image carries for page 1 of the document under the
// editor's settings, read back from a fax image written as a send writes it.
QImage FaxImagePageOne(TFaxEditForm& editor, const QString& path)
{
    std::vector<Page> pages = editor.pages().pages();
    const TIni& settings = editor.Settings();
    ApplyFaxImageParameters(pages, {settings.ChangeOutputDPI, settings.OutputDPI,
                                    static_cast<FaxGeometry>(settings.FaxGeometry)});
    EXPECT_TRUE(WriteFaxImage(pages, path).ok());
    Result<std::vector<Page>> read = DocumentReaders::read(path);
    EXPECT_TRUE(read.ok());
    return read.ok() ? read.value().front().image().convertToFormat(QImage::Format_RGB32)
                     : QImage();
}

// The pixels the view shows for the page, grabbed from the screen: one for
// each page pixel at 100 %.
QImage DrawnPage(PageView& view, QSize size)
{
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = view.mapFromPage(QPointF(0, 0)).toPoint();
    return shot.copy(QRect(origin, size));
}

int CountColoured(const QImage& image)
{
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    return coloured;
}
} // namespace

TEST_F(EditorViewUiTest, ShowAsFaxDrawsThePixelsOfTheFaxImage)
{
    struct Case
    {
        const char* label;
        bool changeOutputDpi;
        int outputDpi;
    };
    // At the page's own resolution the view and the fax page match pixel for
    // pixel; a changed output resolution makes another page, shown over the
    // same area and compared at its own size.
    const Case cases[] = {
        {"own resolution", false, 300},
        {"100 dpi output", true, 100},
    };
    const QImage piece = MixedPiece();
    const QString path = userPath(QStringLiteral("mixed.tif"));
    WriteTestTiff(path, {{piece, COMPRESSION_LZW, 200}});
    TFaxEditForm& editor = openEditor(path);
    editor.resize(1400, 1000);
    PageView& view = *editor.ImageEnView1();
    QAction& showAsFax = *editor.action(QStringLiteral("acViewShowAsFax"));
    ASSERT_TRUE(showAsFax.isCheckable());
    ASSERT_FALSE(showAsFax.isChecked());
    ASSERT_TRUE(WaitFor([&view] { return !view.composite().isNull(); }));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        editor.Settings().ChangeOutputDPI = c.changeOutputDpi;
        editor.Settings().OutputDPI = c.outputDpi;
        TrackBar(editor).setValue(100);
        showAsFax.trigger();
        const QImage expected =
            FaxImagePageOne(editor, userPath(QStringLiteral("%1.tif").arg(c.outputDpi)));
        ASSERT_FALSE(expected.isNull());

        // The view draws its look over the page's area; zoomed so that the
        // fax page's pixels fall one on one on the screen.
        TrackBar(editor).setValue(qRound(100.0 * expected.width() / piece.width()));
        EXPECT_EQ(view.shownImage().convertToFormat(QImage::Format_RGB32), expected);
        const QImage drawn = DrawnPage(view, expected.size());
        ASSERT_EQ(drawn.size(), expected.size()) << "the page must be seen whole";
        EXPECT_EQ(drawn, expected);
        EXPECT_EQ(CountColoured(drawn), 0);
        EXPECT_TRUE(editor.grab().save(
            QStringLiteral("/tmp/editorui-show-as-fax-%1.png").arg(c.outputDpi)));

        // The pages themselves stay in colour.
        showAsFax.trigger();
        EXPECT_EQ(editor.pages().page(0).image().convertToFormat(QImage::Format_RGB32), piece);
        EXPECT_GT(CountColoured(DrawnPage(view, expected.size())), 1000);
    }
}

TEST_F(EditorViewUiTest, ShowAsFaxFollowsAnEditOfThePage)
{
    const QString path = userPath(QStringLiteral("grey.tif"));
    WriteTestTiff(path, {{GreyPage(300, 200), COMPRESSION_NONE, 200}});
    TFaxEditForm& editor = openEditor(path);
    PageView& view = *editor.ImageEnView1();
    ASSERT_TRUE(WaitFor([&view] { return !view.composite().isNull(); }));
    editor.action(QStringLiteral("acViewShowAsFax"))->trigger();
    // Where the ramp is light: few dots of its halftone fall there.
    const QRect area(240, 130, 50, 40);
    const auto blackShare = [&view, &area] {
        const QImage& shown = view.shownImage();
        int black = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                black += shown.pixelIndex(x, y) == 1;
        return static_cast<double>(black) / (area.width() * area.height());
    };
    ASSERT_EQ(view.shownImage().format(), QImage::Format_Mono);
    const double before = blackShare();

    // A black box over it.
    Layer box;
    box.image = QImage(area.size(), QImage::Format_ARGB32);
    box.image.fill(Qt::black);
    box.position = area.topLeft();
    view.layers().addLayer(std::move(box));
    view.refresh();

    EXPECT_LT(before, 0.2);
    EXPECT_GT(blackShare(), 0.95);
}
