// Where the editor's toolbars and tool windows sit: kept per user between
// windows, and unchanged by the hiding and showing a send does.
#include "tests/editor/EditorSupportUiTest.h"

#include "tests/support/TestFiles.h"

#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QToolBar>

using namespace editorui;

namespace {
// Every toolbar's and tool window's geometry, by name.
QMap<QString, QRect> DockableGeometries(const QMainWindow& window)
{
    // Keyed by object name, so two dockables sharing a name would collapse into one entry; the
    // size check in the test guards that.
    QMap<QString, QRect> geometries;
    for (const QToolBar* bar : window.findChildren<QToolBar*>())
        geometries.insert(bar->objectName(), bar->geometry());
    for (const QDockWidget* dock : window.findChildren<QDockWidget*>())
        geometries.insert(dock->objectName(), dock->geometry());
    return geometries;
}
} // namespace

class ToolbarLayoutUiTest : public EditorWindowTest
{
};

TEST_F(ToolbarLayoutUiTest, HidingAndShowingForASendLeavesEveryPlaceAsItWas)
{
    TFaxEditForm& editor = openEditor(QString());
    const QMap<QString, QRect> before = DockableGeometries(editor);
    const QSize size = editor.size();
    // Ten toolbars and tool windows, each with its own name.
    ASSERT_EQ(before.size(), 10);

    // Ten rounds, so a shift of even a pixel per send would add up and show.
    for (int send = 0; send < 10; ++send) {
        editor.hideWindow();
        // What the window manager does with a maximised window shown again:
        // it is mapped at its normal size, a little larger here, and then
        // maximised back.
        editor.resize(size + QSize(0, 19));
        editor.showWindow();
        // Events are handled after each resize so the layout reacts to the larger size before it
        // is set back.
        QCoreApplication::processEvents();
        editor.resize(size);
        QCoreApplication::processEvents();
    }

    // Exact rectangles: every toolbar and tool window must be where it started, not only in the
    // same area.
    EXPECT_EQ(DockableGeometries(editor), before);
}

namespace {
// area holds either enum as an int so that toolbars and tool windows compare alike.
struct DockablePlacement
{
    bool hidden;
    int area; // Qt::ToolBarArea or Qt::DockWidgetArea
    bool floating;
    QRect geometry;
};

std::map<std::string, DockablePlacement> Placements(QMainWindow& window)
{
    std::map<std::string, DockablePlacement> placements;
    // A hidden dockable records an empty rectangle, so its stale geometry never affects a
    // comparison.
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        placements[bar->objectName().toStdString()] = {
            bar->isHidden(), static_cast<int>(window.toolBarArea(bar)), bar->isFloating(),
            bar->isHidden() ? QRect() : bar->geometry()};
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        placements[dock->objectName().toStdString()] = {
            dock->isHidden(), static_cast<int>(window.dockWidgetArea(dock)), dock->isFloating(),
            dock->isHidden() ? QRect() : dock->geometry()};
    return placements;
}

// The entry with one value replaced ("Key=value").
QStringList Replaced(QStringList entry, const char* keyValue)
{
    const QString replacement = QLatin1String(keyValue);
    // The key is the text before the first '=' with the '=' added back: "DockRow=first" replaces
    // the line starting "DockRow=", and a key not in the entry adds nothing.
    const QString key = replacement.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
    for (QString& line : entry)
        if (line.startsWith(key))
            line = replacement;
    return entry;
}

// Waits until the window and its floating tool windows have settled.
void Settle()
{
    // Each of three rounds handles pending events and then delivers posted layout requests, so
    // layouts set off by the round before are finished too.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
} // namespace

TEST_F(ToolbarLayoutUiTest, AWindowOpenedLaterFindsEverythingWhereTheLastOneLeftIt)
{
    TFaxEditForm& first = openEditor(QString());
    auto* zoom = first.findChild<QToolBar*>(QStringLiteral("TBToolWindow3"));
    auto* font = first.findChild<QToolBar*>(QStringLiteral("TBToolbar5"));
    auto* file = first.findChild<QToolBar*>(QStringLiteral("TBToolbar2"));
    auto* stamps = first.findChild<QDockWidget*>(QStringLiteral("TBToolWindow5"));
    auto* layers = first.findChild<QDockWidget*>(QStringLiteral("TBToolWindow2"));
    ASSERT_TRUE(zoom && font && file && stamps && layers);
    // The user's rearrangement: Zoom and File into a new bottom row (File
    // after Zoom), Font hidden, Layers beside Preview on the left, Stamps
    // floating.
    first.addToolBar(Qt::BottomToolBarArea, zoom);
    // Added after Zoom in the same area, File ends up after Zoom in the new bottom row.
    first.addToolBar(Qt::BottomToolBarArea, file);
    font->hide();
    // Qt::Horizontal puts Layers beside the dock widget already on the left rather than stacking
    // it above or below.
    first.addDockWidget(Qt::LeftDockWidgetArea, layers, Qt::Horizontal);
    stamps->setFloating(true);
    // The move comes after setFloating, once Stamps is its own window.
    stamps->move(140, 160);
    Settle();
    const auto expected = Placements(first);
    closeEditor();
    // Closing the first window must have written the layout file that the second one reads.
    ASSERT_TRUE(QFileInfo::exists(host.layoutFile));

    TFaxEditForm& second = openEditor(QString());
    Settle();

    const auto restored = Placements(second);
    for (const auto& [name, place] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(restored.count(name), 1u);
        const DockablePlacement& got = restored.at(name);
        EXPECT_EQ(got.hidden, place.hidden);
        EXPECT_EQ(got.area, place.area);
        EXPECT_EQ(got.floating, place.floating);
        // Floating windows are compared by their top-left corner only, docked ones by their whole
        // rectangle.
        if (place.floating) {
            EXPECT_EQ(got.geometry.topLeft(), place.geometry.topLeft());
        } else {
            EXPECT_EQ(got.geometry, place.geometry);
        }
    }
}

TEST_F(ToolbarLayoutUiTest, AWindowWithADamagedEntryStaysAtItsDefaultPlace)
{
    openEditor(QString());
    Settle();
    // The places of a first window, taken as each dockable's default.
    const auto defaults = Placements(*form);
    closeEditor();

    struct Case
    {
        const char* label;
        const char* window;
        QStringList entry;
        bool restored; // else at its default place
        int area;
        bool hidden;
    };
    // These lists lack the Rev line, so each case adds its own or none.
    const QStringList bottomRow = {
        "Visible=1",   "DockedTo=tdBottom", "LastDock=",       "DockRow=0",      "DockPos=0",
        "FloatLeft=0", "FloatTop=0",        "ClientWidth=190", "ClientHeight=23"};
    const QStringList leftColumn = {"Visible=0", "DockedTo=tdLeft", "DockRow=0",
                                    "DockPos=0", "ClientWidth=166", "ClientHeight=350"};
    // A floating entry (DockedTo=+) at 100, 100, which the "floating on no screen" case moves off
    // every screen.
    const QStringList floatingAt = {"Visible=1",       "DockedTo=+",   "LastDock=tdLeft",
                                    "FloatLeft=100",   "FloatTop=100", "ClientWidth=213",
                                    "ClientHeight=126"};
    // area and hidden are only checked when restored is true; otherwise the zero area is unused
    // and the window must match its defaults.
    const Case cases[] = {
        {"a sound entry moves the window", "TBToolWindow3", QStringList{"Rev=2000"} + bottomRow,
         true, Qt::BottomToolBarArea, false},
        {"revision 1999", "TBToolWindow3", QStringList{"Rev=1999"} + bottomRow, false, 0, false},
        {"no revision", "TBToolWindow3", bottomRow, false, 0, false},
        {"a row that is no number", "TBToolWindow3",
         Replaced(QStringList{"Rev=2000"} + bottomRow, "DockRow=first"), false, 0, false},
        {"a dock the window does not go into keeps its place but is hidden",
         "TBToolWindow3",
         {"Rev=2000", "Visible=0", "DockedTo=tdLeft"},
         true,
         defaults.at("TBToolWindow3").area,
         true},
        {"a dock of no such name",
         "TBToolbar2",
         {"Rev=2000", "DockedTo=tdMiddle"},
         true,
         defaults.at("TBToolbar2").area,
         false},
        {"a sound tool window entry", "TBToolWindow2", QStringList{"Rev=2000"} + leftColumn, true,
         Qt::LeftDockWidgetArea, true},
        {"a tool window of negative height", "TBToolWindow2",
         Replaced(QStringList{"Rev=2000"} + leftColumn, "ClientHeight=-5"), false, 0, false},
        {"floating on no screen", "TBToolWindow5",
         Replaced(QStringList{"Rev=2000"} + floatingAt, "FloatLeft=-30000"), false, 0, false},
        {"the main menu is never hidden",
         "TBToolbar1",
         {"Rev=2000", "Visible=0"},
         true,
         Qt::TopToolBarArea,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The file holds only this case's section, so every other dockable must stay at its
        // default place.
        QStringList lines = {QStringLiteral("[%1]").arg(QLatin1String(c.window))};
        lines += c.entry;
        testfiles::write(host.layoutFile, lines.join(QLatin1Char('\n')).toUtf8());

        openEditor(QString());
        Settle();
        const auto placements = Placements(*form);
        closeEditor();
        // Closing writes a layout file; removing it keeps one case's places from reaching the
        // next.
        QFile::remove(host.layoutFile);

        for (const auto& [name, place] : defaults) {
            SCOPED_TRACE(name);
            const DockablePlacement& got = placements.at(name);
            // The case's own window, when its entry was taken, is checked against the case; every
            // other one, and a refused window, against the defaults.
            if (name == c.window && c.restored) {
                EXPECT_EQ(got.area, c.area);
                EXPECT_EQ(got.hidden, c.hidden);
            } else {
                EXPECT_EQ(got.area, place.area);
                EXPECT_EQ(got.hidden, place.hidden);
                EXPECT_EQ(got.floating, place.floating);
                // Nothing moved: nothing changed its size either.
                if (!c.restored) {
                    EXPECT_EQ(got.geometry, place.geometry);
                }
            }
        }
    }
}
