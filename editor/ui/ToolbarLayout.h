#pragma once

#include "editor/core/ToolbarLayoutStore.h"

#include <QMap>
#include <QString>

class QMainWindow;
class QWidget;

// Puts a window's toolbars (QToolBar) and tool windows (QDockWidget, and the
// toolbars named "TBToolWindow...") where a ToolbarLayoutStore says, and
// writes their places back. Only direct children with an object name take
// part. Docks are named after the sides of the window: "tdTop", "tdLeft",
// "tdRight", "tdBottom". Rows count from the window's edge inward, the
// position along a dock is in pixels from its start.
//
// Qt has no way for a program to float a toolbar, so the editor's toolbars
// stay in docks and one stored as floating keeps its place; tool windows in
// dock widgets float as stored.
class ToolbarLayout
{
public:
    // Places every window that has a sound entry. Run it before the window is
    // first shown; sizes follow with applySizes() once the window has its
    // final size. Returns the places taken, by window name.
    static QMap<QString, DockablePlace> restore(QMainWindow& window,
                                                const ToolbarLayoutStore& store);
    // Sizes the tool windows as restored (docked ones share their dock with
    // the page view, floating ones take their stored client size).
    static void applySizes(QMainWindow& window, const QMap<QString, DockablePlace>& places);
    // Writes the place of every toolbar and tool window.
    static void save(const QMainWindow& window, ToolbarLayoutStore& store);

    // Where the named toolbar or tool window sits now.
    static DockablePlace placeOf(const QMainWindow& window, const QWidget& dockable);
};
