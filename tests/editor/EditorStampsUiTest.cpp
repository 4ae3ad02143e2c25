// The stamps library through the real widgets: the folder and its list,
// dragging stamps onto the page with the mouse, saving, adding, copying and
// deleting stamps.
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/core/StampLibrary.h"
#include "editor/ui/PageView.h"
#include "editor/ui/StampList.h"
#include "page/core/PageList.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QtEndian>

using namespace editorui;

namespace {
// Turns dots per inch into Qt's dots per metre: 300 dpi gives qRound(300 × 39.3700787) = 11811.
constexpr double kInchesPerMetre = 39.3700787;

// A stamp picture of the given size and resolution (0: the file says none).
void WritePng(const QString& path, QSize size, int dpi, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    // Only a positive dpi sets a resolution; 0 leaves whatever Qt writes by default.
    if (dpi > 0) {
        image.setDotsPerMeterX(qRound(dpi * kInchesPerMetre));
        image.setDotsPerMeterY(qRound(dpi * kInchesPerMetre));
    }
    // A fatal failure in a void helper returns from the helper only; the calling test keeps
    // running and is marked failed.
    ASSERT_TRUE(image.save(path, "PNG"));
}

// A grey PCX picture whose header gives the resolution dpi (0 for none).
void WritePcx(const QString& path, QSize size, int dpi)
{
    // A 128-byte header, zero where not set; offsets 8 and 10 take width − 1 and height − 1, 12
    // and 14 the dpi, and 66 the width, all as little-endian 16-bit values.
    QByteArray data(128, '\0');
    data[0] = 0x0A;
    data[1] = 5;
    data[2] = 1;
    data[3] = 8;
    qToLittleEndian<quint16>(static_cast<quint16>(size.width() - 1), data.data() + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(size.height() - 1), data.data() + 10);
    qToLittleEndian<quint16>(static_cast<quint16>(dpi), data.data() + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(dpi), data.data() + 14);
    data[65] = 1;
    qToLittleEndian<quint16>(static_cast<quint16>(size.width()), data.data() + 66);
    // The same two bytes are appended once per pixel, so a 60 by 20 picture gets 1200 pairs, 2400
    // bytes after the header.
    for (int i = 0; i < size.width() * size.height(); ++i)
        data.append("\xC1\x40", 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed when it goes out of scope.
    file.write(data);
}

QStringList Captions(const ThumbnailList& list)
{
    QStringList captions;
    // Reads the display text of each row in model order, which is the order the list shows.
    for (int row = 0; row < list.model()->rowCount(); ++row)
        captions << list.model()->index(row, 0).data().toString();
    return captions;
}
} // namespace

class EditorStampsUiTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        // The folder is only named here, not created, so a test that does not call makeStamps sees
        // the editor make it.
        host.stampsDir = userPath(QStringLiteral("settings/Stamps"));
    }
    // Path of a stamp file inside the stamps folder.
    QString stamp(const QString& name) const { return QDir(host.stampsDir).filePath(name); }

    TFaxEditForm& openPage(QSize size = QSize(800, 600), int dpi = 200)
    {
        const QString path = spoolPath(QStringLiteral("page.tif"));
        // A single white 1-bit page, 800 by 600 at 200 dpi unless told otherwise.
        WriteTestTiff(path, {{WhiteMono(size), COMPRESSION_CCITTFAX4, dpi, 0}});
        return openEditor(path);
    }
    // A stamps folder holding exactly these files (the starter stamps only
    // come into a folder the editor creates).
    void makeStamps(const std::function<void()>& write)
    {
        // The folder exists before the editor opens, so the editor adds no starter stamps to it.
        ASSERT_TRUE(QDir().mkpath(host.stampsDir));
        write();
    }

    // These accessors go through the open form, so they are valid only after openPage.
    PageView& view() { return *form->ImageEnView1(); }
    LayerStack& layers() { return view().layers(); }
    StampList& stampList() { return *qobject_cast<StampList*>(form->imvStamps()); }
    QAction* action(const char* name) { return form->action(QString::fromLatin1(name)); }

    QPoint rowCentre(int row)
    {
        // Row centres are in the list viewport's coordinates, which is where the clicks go.
        return stampList().visualRect(stampList().model()->index(row, 0)).center();
    }

    // Selects the stamps of rows (in that order) with clicks, then drags
    // them with the left button held to a point of the page view's client
    // area and lets go there.
    void dragStamps(const QList<int>& rows, QPoint viewPoint)
    {
        QWidget* list = stampList().viewport();
        // The first click selects one row alone; each further one adds to the selection with Ctrl
        // held.
        for (int i = 0; i < rows.size(); ++i)
            QTest::mouseClick(list, Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              rowCentre(rows[i]));
        const QPoint from = rowCentre(rows.last());
        // The target is given in the view's viewport coordinates and taken through screen
        // coordinates into the list's, since all mouse events go to the list.
        const QPoint to = list->mapFromGlobal(view().viewport()->mapToGlobal(viewPoint));
        QTest::mousePress(list, Qt::LeftButton, {}, from);
        constexpr int kSteps = 6;
        for (int i = 1; i <= kSteps; ++i) {
            // Six equal steps from the last selected row to the target, e.g. the third one lies
            // halfway.
            const QPoint step = from + (to - from) * i / kSteps;
            // Sent as moves with the left button held and no button changing, like a drag in
            // progress.
            QMouseEvent move(QEvent::MouseMove, step, list->mapToGlobal(step), Qt::NoButton,
                             Qt::LeftButton, {});
            QCoreApplication::sendEvent(list, &move);
            if (i == 1) {
                // The list must start its drag on the first small move, without waiting for a drag
                // distance.
                EXPECT_TRUE(stampList().isDragging()) << "the drag starts at once";
            }
        }
        QTest::mouseRelease(list, Qt::LeftButton, {}, to);
        // After the release the drag is over.
        EXPECT_FALSE(stampList().isDragging());
    }
};

// --- The folder and the list -----------------------------------------------------------

TEST_F(EditorStampsUiTest, ANewFolderComesWithThreeStarterStamps)
{
    // The folder must not exist yet, so the editor creates it and fills it with starter stamps.
    ASSERT_FALSE(QFileInfo::exists(host.stampsDir));
    openPage();
    // The editor reports its folder with a trailing slash.
    EXPECT_EQ(form->stampsDir(), host.stampsDir + QLatin1Char('/'));
    QStringList captions = Captions(stampList());
    // Sorted because the folder gives no fixed order.
    captions.sort();
    EXPECT_EQ(captions, QStringList({QStringLiteral("CONFIDENTIAL.png"), QStringLiteral("COPY.png"),
                                     QStringLiteral("URGENT.png")}));
    // Each starter stamp has a picture in the list.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(
            stampList().model()->index(row, 0).data(Qt::DecorationRole).value<QImage>().isNull());
    EXPECT_TRUE(host.prompts.shown().empty());
    // A picture of the stamps window is saved only when the environment variable names a folder.
    if (!qEnvironmentVariableIsEmpty("QUILLON_SCREENSHOTS"))
        form->findChild<QDockWidget*>(QStringLiteral("TBToolWindow5"))
            ->grab()
            .save(qEnvironmentVariable("QUILLON_SCREENSHOTS") + QStringLiteral("/stamps.png"));
}

TEST_F(EditorStampsUiTest, TheListShowsStampFilesOnlyInFolderOrder)
{
    makeStamps([&] {
        // Files whose names and contents disagree: PNG data under GIF and TIFF names, an empty
        // JPEG file and a PCX file of plain text.
        WritePng(stamp(QStringLiteral("a.GIF")), QSize(20, 20), 0); // content read by content
        QFile(stamp(QStringLiteral("b.jpeg"))).open(QIODevice::WriteOnly);
        WritePng(stamp(QStringLiteral("c.tif")), QSize(20, 20), 0);
        QFile broken(stamp(QStringLiteral("d.pcx")));
        broken.open(QIODevice::WriteOnly);
        broken.write("not a picture");
    });
    openPage();
    // The list must match the library's own listing, order included.
    QStringList expected = StampLibrary::ListStampFiles(host.stampsDir);
    EXPECT_EQ(Captions(stampList()), expected) << "the folder's own order";
    expected.sort();
    // The empty file is left out, while the unreadable PCX stays.
    EXPECT_EQ(expected, QStringList({QStringLiteral("a.GIF"), QStringLiteral("c.tif"),
                                     QStringLiteral("d.pcx")}));
    const int broken = static_cast<int>(Captions(stampList()).indexOf(QStringLiteral("d.pcx")));
    EXPECT_TRUE(
        stampList().model()->index(broken, 0).data(Qt::DecorationRole).value<QImage>().isNull())
        << "a file that cannot be read keeps its entry, without a picture";
}

TEST_F(EditorStampsUiTest, AFolderThatCannotBeMadeIsReportedAndTheWindowOpens)
{
    // A plain file stands where a folder would have to be, so the stamps folder below it cannot be
    // created.
    const QString blocker = userPath(QStringLiteral("blocker"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    QFile(blocker).open(QIODevice::WriteOnly);
    host.stampsDir = blocker + QStringLiteral("/Stamps");
    openPage();
    ASSERT_EQ(host.prompts.shown().size(), 1u);
    EXPECT_EQ(host.prompts.shown().front().icon, Prompter::Icon::Warning);
    // The message shows the folder in native separators, with a trailing separator.
    EXPECT_EQ(host.prompts.shown().front().text,
              QStringLiteral("Stamps dir ('%1/') not created!")
                  .arg(QDir::toNativeSeparators(host.stampsDir)));
    // The window still opens, with an empty stamp list.
    EXPECT_EQ(stampList().model()->rowCount(), 0);
}

// --- Dragging stamps onto the page -------------------------------------------------------

TEST_F(EditorStampsUiTest, ThreeStampsDroppedAtOnePointBecomeThreeLayers)
{
    const struct
    {
        const char* name;
        QColor colour;
        QSize size;
    } stamps[] = {{"one.png", Qt::red, {40, 30}},
                  {"two.png", Qt::green, {60, 40}},
                  {"three.png", Qt::blue, {80, 50}}};
    makeStamps([&] {
        for (const auto& s : stamps)
            WritePng(stamp(QString::fromLatin1(s.name)), s.size, 0, s.colour);
    });
    openPage();
    // At this setting one view pixel covers two page pixels, as TheDropPointFollowsZoomAndScroll
    // works out.
    form->findChild<QSlider*>(QStringLiteral("TrackBar2"))->setValue(50);
    // Object mode first, so the switch to layer mode after the drop can be checked.
    action("acSelObjects")->trigger();
    const QPoint dropAt = view().mapFromPage(QPointF(200, 150)).toPoint();
    // Rows 0, 1 and 2 are selected in that order and all dropped at one point.
    dragStamps({0, 1, 2}, dropAt);
    ASSERT_EQ(layers().layerCount(), 4);
    // The expected position is the drop point mapped back to the page, so rounding in the mapping
    // cannot fail the test.
    const QPoint onPage = view().mapToPage(dropAt).toPoint();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layers().layer(i).transparency, 127);
        EXPECT_EQ(layers().layer(i).position, onPage);
        // In the order they were selected, each at its own size.
        const QString caption = Captions(stampList()).at(i - 1);
        for (const auto& s : stamps) {
            if (caption == QLatin1String(s.name)) {
                EXPECT_EQ(layers().layer(i).size(), s.size);
            }
        }
    }
    // The drop switches to layer mode, makes the last dropped layer current, lists all four layers
    // and puts focus on the view.
    EXPECT_TRUE(action("acSelLayers")->isChecked()) << "layer mode after the drop";
    EXPECT_EQ(layers().currentLayer(), 3);
    EXPECT_EQ(form->imvLayers()->model()->rowCount(), 4);
    EXPECT_TRUE(view().hasFocus() || form->focusWidget() == &view());
    if (!qEnvironmentVariableIsEmpty("QUILLON_SCREENSHOTS"))
        view().grab().save(qEnvironmentVariable("QUILLON_SCREENSHOTS") +
                           QStringLiteral("/stamps-dropped.png"));
}

TEST_F(EditorStampsUiTest, TheDropPointFollowsZoomAndScroll)
{
    makeStamps([&] { WritePng(stamp(QStringLiteral("mark.png")), QSize(20, 20), 0); });
    openPage(QSize(4000, 3000));
    form->findChild<QSlider*>(QStringLiteral("TrackBar2"))->setValue(50);
    // The page must be wide enough to scroll, or the scroll offset below would do nothing.
    ASSERT_GT(view().horizontalScrollBar()->maximum(), 100) << "the page must scroll";
    view().horizontalScrollBar()->setValue(100);
    view().verticalScrollBar()->setValue(0);
    const QPoint dropAt(60, 40);
    dragStamps({0}, dropAt);
    ASSERT_EQ(layers().layerCount(), 2);
    // View point 60 plus a scroll of 100 is 160, times 2 page pixels per view pixel gives x = 320;
    // y = 40 × 2 = 80 with no vertical scroll.
    EXPECT_EQ(layers().layer(1).position, QPoint((60 + 100) * 2, 40 * 2));
}

TEST_F(EditorStampsUiTest, AStampKeepsItsPrintedSizeAndStaysOnThePage)
{
    makeStamps([&] {
        // 600 by 300 at 300 dpi on a 200 dpi page keeps its printed size: 600 × 200 / 300 = 400
        // and 300 × 200 / 300 = 200.
        WritePng(stamp(QStringLiteral("seal300.png")), QSize(600, 300), 300);
        // With no resolution in the file, the stamp keeps its 60 by 20 pixels.
        WritePcx(stamp(QStringLiteral("nodpi.pcx")), QSize(60, 20), 0);
        // Same resolution as the page, so its size stays 40 by 30.
        WritePng(stamp(QStringLiteral("edge.png")), QSize(40, 30), 200);
    });
    const struct
    {
        const char* name;
        QPointF dropOnPage;
        QRect layer;
    } cases[] = {
        {"seal300.png", {100, 100}, {100, 100, 400, 200}},
        {"nodpi.pcx", {100, 100}, {100, 100, 60, 20}},
        {"edge.png", {780, 100}, {760, 100, 40, 30}},
    };
    openPage(QSize(800, 600), 200);
    form->findChild<QSlider*>(QStringLiteral("TrackBar2"))->setValue(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = static_cast<int>(Captions(stampList()).indexOf(QLatin1String(c.name)));
        ASSERT_GE(row, 0);
        const int before = layers().layerCount();
        dragStamps({row}, view().mapFromPage(c.dropOnPage).toPoint());
        ASSERT_EQ(layers().layerCount(), before + 1);
        const Layer& dropped = layers().layer(layers().layerCount() - 1);
        EXPECT_EQ(dropped.size(), c.layer.size());
        // Two pixels of slack allow for rounding when the view point is mapped to the page.
        EXPECT_NEAR(dropped.position.x(), c.layer.x(), 2);
        EXPECT_NEAR(dropped.position.y(), c.layer.y(), 2);
    }
}

TEST_F(EditorStampsUiTest, DragsFromElsewhereAndOntoAnEmptyViewAreRefused)
{
    makeStamps([&] { WritePng(stamp(QStringLiteral("mark.png")), QSize(20, 20), 0); });
    openPage();
    QWidget* target = view().viewport();
    // The right type in a plain QMimeData is refused, as is a StampDragData from the page list;
    // only one whose source is the stamp list is accepted.
    QMimeData plain;
    plain.setData(StampDragData::mimeType(), "mark.png");
    StampDragData foreign(form->imvDoc(), {QStringLiteral("mark.png")});
    StampDragData ours(form->imvStamps(), {QStringLiteral("mark.png")});
    const struct
    {
        const char* what;
        const QMimeData* data;
        bool accepted;
    } cases[] = {{"our type from another program", &plain, false},
                 {"from the page list", &foreign, false},
                 {"from the stamp list", &ours, true}};
    for (const auto& c : cases) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, c.data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.what;
    }

    // No page shown: the stamp list's own drag is refused too.
    host.prompts.queue(Prompter::Answer::Yes);
    form->imvDoc()->setFocus();
    // Focus must reach the page list before the delete is triggered.
    ASSERT_TRUE(WaitFor([&] { return form->focusWidget() == form->imvDoc(); }));
    action("acOperDel")->trigger();
    ASSERT_EQ(form->pages().count(), 0);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &ours, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Dragging with the mouse onto the empty view adds no layer either; the count stays at 1.
    dragStamps({0}, QPoint(20, 20));
    EXPECT_EQ(layers().layerCount(), 1);
}

// --- Saving, adding and deleting ----------------------------------------------------------

TEST_F(EditorStampsUiTest, SavingALayerAsStamp)
{
    // An empty folder, so no starter stamps appear.
    makeStamps([] {});
    openPage();
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The green 30 by 20 picture becomes the current layer that is saved as a stamp.
    form->PasteAsNewLayer(picture);
    QString typed;
    QString askedTitle, askedPrompt;
    // Stands in for asking the name: records the title and prompt and returns the name the current
    // case sets.
    form->setStampNameQuery([&](QWidget*, const QString& title, const QString& prompt) {
        askedTitle = title;
        askedPrompt = prompt;
        return std::optional<QString>(typed);
    });
    const struct
    {
        const char* name;
        const char* file;
        int messages;
    } cases[] = {
        {"sig", "sig.tif", 0}, {"sig", "sig.tif", 0}, // replaced without a question
        {"", ".tif", 0},       {"../evil", nullptr, 1}, {"sub/evil", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.prompts.clear();
        typed = QString::fromLatin1(c.name);
        action("acLayersSaveAsStamp")->trigger();
        EXPECT_EQ(static_cast<int>(host.prompts.shown().size()), c.messages);
        if (c.file) {
            // The saved file holds the layer at its own 30 by 20 size and shows up in the list.
            const QImage saved(stamp(QString::fromLatin1(c.file)));
            EXPECT_EQ(saved.size(), QSize(30, 20));
            EXPECT_TRUE(Captions(stampList()).contains(QString::fromLatin1(c.file)));
        } else {
            EXPECT_EQ(host.prompts.shown().front().icon, Prompter::Icon::Error);
        }
    }
    EXPECT_EQ(askedTitle, form->windowTitle());
    EXPECT_EQ(askedPrompt, QStringLiteral("Please, enter name of stamps:"));
    // Neither refused name wrote a file outside the folder or into a subfolder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(host.stampsDir).dir().filePath("evil.tif")));
    EXPECT_FALSE(QFileInfo::exists(stamp(QStringLiteral("sub/evil.tif"))));

    // Cancel writes nothing.
    form->setStampNameQuery(
        [](QWidget*, const QString&, const QString&) { return std::optional<QString>(); });
    const QStringList before = Captions(stampList());
    action("acLayersSaveAsStamp")->trigger();
    EXPECT_EQ(Captions(stampList()), before);
}

TEST_F(EditorStampsUiTest, AddingAStampAsksBeforeReplacingOne)
{
    makeStamps([&] { WritePng(stamp(QStringLiteral("sig.png")), QSize(10, 10), 0, Qt::red); });
    const QString outside = userPath(QStringLiteral("elsewhere/sig.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).path()));
    // Same name as the red stamp but blue, so the pixel colour shows which file ended up in the
    // folder.
    WritePng(outside, QSize(10, 10), 0, Qt::blue);
    openPage();
    form->setStampFileChooser([&](QWidget*) { return outside; });
    const QString exists = QStringLiteral("File \"%1\" already exists. Rewrite?")
                               .arg(QDir::toNativeSeparators(stamp(QStringLiteral("sig.png"))));
    const QString copyError =
        QStringLiteral("Can`t copy file to stamps folder... Check user right and permissions!");
    const struct
    {
        Prompter::Answer answer;
        QStringList texts;
        QRgb colour;
    } cases[] = {{Prompter::Answer::No, {exists, copyError}, qRgb(255, 0, 0)},
                 {Prompter::Answer::Yes, {exists}, qRgb(0, 0, 255)}};
    for (const auto& c : cases) {
        host.prompts.clear();
        host.prompts.queue(c.answer);
        action("acFileAddStamps")->trigger();
        EXPECT_EQ(host.prompts.texts(), c.texts);
        EXPECT_EQ(QImage(stamp(QStringLiteral("sig.png"))).pixel(0, 0), c.colour);
    }
    // A new name copies without a question.
    const QString other = userPath(QStringLiteral("elsewhere/new.png"));
    WritePng(other, QSize(10, 10), 0);
    // A name not yet in the folder is copied without any question.
    form->setStampFileChooser([&](QWidget*) { return other; });
    host.prompts.clear();
    action("acFileAddStamps")->trigger();
    EXPECT_TRUE(host.prompts.shown().empty());
    EXPECT_TRUE(Captions(stampList()).contains(QStringLiteral("new.png")));
}

TEST_F(EditorStampsUiTest, DeleteRemovesTheCurrentStampAfterAsking)
{
    makeStamps([&] {
        WritePng(stamp(QStringLiteral("keep.png")), QSize(10, 10), 0);
        WritePng(stamp(QStringLiteral("gone.png")), QSize(10, 10), 0);
    });
    openPage();
    const struct
    {
        Prompter::Answer answer;
        bool exists;
    } cases[] = {{Prompter::Answer::No, true}, {Prompter::Answer::Yes, false}};
    for (const auto& c : cases) {
        host.prompts.clear();
        host.prompts.queue(c.answer);
        // The row is looked up in each round because the list can change order after a deletion
        // question.
        const int row = static_cast<int>(Captions(stampList()).indexOf(QStringLiteral("gone.png")));
        // The click selects the row and gives the list focus, which must arrive before the Delete
        // key is sent.
        QTest::mouseClick(stampList().viewport(), Qt::LeftButton, {}, rowCentre(row));
        ASSERT_TRUE(WaitFor([&] { return form->focusWidget() == &stampList(); }));
        QTest::keyClick(&stampList(), Qt::Key_Delete);
        EXPECT_EQ(host.prompts.texts(), QStringList({QStringLiteral("Delete Selected Stamp?")}));
        // No keeps both the file and its entry; Yes removes both.
        EXPECT_EQ(QFileInfo::exists(stamp(QStringLiteral("gone.png"))), c.exists);
        EXPECT_EQ(Captions(stampList()).contains(QStringLiteral("gone.png")), c.exists);
    }
    // The other stamp is never touched.
    EXPECT_TRUE(QFileInfo::exists(stamp(QStringLiteral("keep.png"))));
}
