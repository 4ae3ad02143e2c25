/*
 * Saves and restores where a main window's named direct-child toolbars and dock widgets sit.
 * PlaceOfToolBar and PlaceOfDock measure a window's current geometry into a DockablePlace: dock
 * name, row counted from the edge, offset along the dock, floating corner and size. restore uses
 * these measured places as fallbacks when reading the store and picks each window's target area.
 * It gathers Placed records per area and re-adds every window of an area in row, position and
 * default order, floating the stored floating docks last. applySizes must follow once the window
 * has its final size, since restore only records clientSize. save writes the measured places back.
 */
#include "editor/ui/ToolbarLayout.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using Kind = ToolbarLayoutStore::WindowKind;

// Ties a stored dock name to the toolbar area and dock widget area of the same side of the window.
struct DockName
{
    const char* name;
    Qt::ToolBarArea toolBarArea;
    Qt::DockWidgetArea dockArea;
};

constexpr DockName kDocks[] = {
    {"tdTop", Qt::TopToolBarArea, Qt::TopDockWidgetArea},
    {"tdLeft", Qt::LeftToolBarArea, Qt::LeftDockWidgetArea},
    {"tdRight", Qt::RightToolBarArea, Qt::RightDockWidgetArea},
    {"tdBottom", Qt::BottomToolBarArea, Qt::BottomDockWidgetArea},
};

// Case-insensitive; a name matching none of the four gives nullptr, and the caller then keeps the
// window's current area.
const DockName* DockNamed(const QString& name)
{
    for (const DockName& dock : kDocks)
        if (name.compare(QLatin1String(dock.name), Qt::CaseInsensitive) == 0)
            return &dock;
    return nullptr;
}

// An area outside the table, such as NoToolBarArea, gives an empty name.
QString NameOf(Qt::ToolBarArea area)
{
    for (const DockName& dock : kDocks)
        if (dock.toolBarArea == area)
            return QLatin1String(dock.name);
    return QString();
}

QString NameOf(Qt::DockWidgetArea area)
{
    for (const DockName& dock : kDocks)
        if (dock.dockArea == area)
            return QLatin1String(dock.name);
    return QString();
}

bool IsHorizontal(Qt::ToolBarArea area)
{
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

bool IsHorizontal(Qt::DockWidgetArea area)
{
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

// The toolbars and dock widgets that belong to the window itself.
template <typename T> std::vector<T*> Dockables(const QMainWindow& window)
{
    std::vector<T*> found;
    // Only the window's own children are taken, and unnamed ones are skipped, since the name is
    // the store's key.
    for (T* child : window.findChildren<T*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->objectName().isEmpty())
            found.push_back(child);
    return found;
}

Kind kindOfBar(const QWidget& dockable)
{
    // Dock widgets and toolbars named "TBToolWindow..." are tool windows. The kind decides the
    // store entry and whether a size or a right edge is recorded.
    if (qobject_cast<const QDockWidget*>(&dockable) ||
        dockable.objectName().startsWith(QLatin1String("TBToolWindow")))
        return Kind::ToolWindow;
    return Kind::Toolbar;
}

// The row of a window: how many distinct lines of the same dock lie nearer
// the window's edge. Lines are told apart by their offset across the dock.
int RowOf(int across, const std::set<int>& lines)
{
    // The index of across among the sorted lines: with lines {0, 30, 60}, 30 gives row 1. An
    // offset not in the set, such as a hidden bar's, gives the number of lines.
    return static_cast<int>(std::distance(lines.begin(), lines.find(across)));
}

int Across(const QRect& geometry, bool horizontal)
{
    return horizontal ? geometry.y() : geometry.x();
}

int Along(const QRect& geometry, bool horizontal)
{
    // A negative offset counts as 0.
    return std::max(0, horizontal ? geometry.x() : geometry.y());
}

std::set<int> ToolBarLines(const QMainWindow& window, Qt::ToolBarArea area)
{
    std::set<int> lines;
    for (const QToolBar* bar : Dockables<QToolBar>(window))
        if (!bar->isHidden() && window.toolBarArea(bar) == area)
            lines.insert(Across(bar->geometry(), IsHorizontal(area)));
    return lines;
}

std::set<int> DockLines(const QMainWindow& window, Qt::DockWidgetArea area)
{
    std::set<int> lines;
    for (const QDockWidget* dock : Dockables<QDockWidget>(window))
        if (!dock->isHidden() && !dock->isFloating() &&
            window.dockWidgetArea(const_cast<QDockWidget*>(dock)) == area)
            lines.insert(Across(dock->geometry(), IsHorizontal(area)));
    return lines;
}

DockablePlace PlaceOfToolBar(const QMainWindow& window, const QToolBar& bar)
{
    DockablePlace place;
    place.visible = !bar.isHidden();
    const Qt::ToolBarArea area = window.toolBarArea(&bar);
    const bool horizontal = IsHorizontal(area);
    if (bar.isFloating()) {
        // A floating toolbar records its corner; a docked bar that cannot be moved keeps dockedTo
        // at DockablePlace's default.
        place.dockedTo = DockablePlace::kFloating;
        place.floatLeft = bar.x();
        place.floatTop = bar.y();
    } else if (bar.isMovable()) {
        place.dockedTo = NameOf(area);
    }
    // Row and offset are measured even for a floating bar.
    place.dockRow = RowOf(Across(bar.geometry(), horizontal), ToolBarLines(window, area));
    place.dockPos = Along(bar.geometry(), horizontal);
    // Tool windows keep their size; plain toolbars keep a right edge of floatLeft plus width,
    // where floatLeft is the default unless floating.
    if (kindOfBar(bar) == Kind::ToolWindow)
        place.clientSize = bar.size();
    else
        place.floatRightX = place.floatLeft + bar.width();
    return place;
}

DockablePlace PlaceOfDock(const QMainWindow& window, const QDockWidget& dock)
{
    DockablePlace place;
    place.visible = !dock.isHidden();
    const Qt::DockWidgetArea area = window.dockWidgetArea(const_cast<QDockWidget*>(&dock));
    const bool horizontal = IsHorizontal(area);
    if (dock.isFloating()) {
        place.dockedTo = DockablePlace::kFloating;
        // lastDock is the side the floating dock was last in; it is arranged there on restore.
        place.lastDock = NameOf(area);
        place.floatLeft = dock.x();
        place.floatTop = dock.y();
    } else if (dock.features().testFlag(QDockWidget::DockWidgetMovable)) {
        place.dockedTo = NameOf(area);
        place.dockRow = RowOf(Across(dock.geometry(), horizontal), DockLines(window, area));
        place.dockPos = Along(dock.geometry(), horizontal);
    }
    // The size of the dock's content, falling back to the whole dock when it has none.
    place.clientSize = dock.widget() ? dock.widget()->size() : dock.size();
    return place;
}

// A floating window must come back on a screen where the user can reach it.
bool OnSomeScreen(const DockablePlace& place)
{
    // Only the top-left corner is checked against each screen's available area.
    const QPoint corner(place.floatLeft, place.floatTop);
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&corner](const QScreen* screen) {
        return screen->availableGeometry().contains(corner);
    });
}

struct Placed
{
    QWidget* window;
    int row;
    int pos;
    int order; // the window's place in the default layout breaks ties
};

bool Before(const Placed& a, const Placed& b)
{
    // Compared row first, then position; the default order keeps windows with equal places in
    // their original sequence.
    return std::tie(a.row, a.pos, a.order) < std::tie(b.row, b.pos, b.order);
}

// Re-adds the toolbars of one dock in row and position order, with a break
// between rows.
void ArrangeToolBars(QMainWindow& window, Qt::ToolBarArea area, std::vector<Placed> bars)
{
    std::sort(bars.begin(), bars.end(), Before);
    int lastRow = -1;
    for (const Placed& placed : bars) {
        auto* bar = static_cast<QToolBar*>(placed.window);
        // Old breaks are dropped so that only a change of row makes one; addToolBar appends, so
        // sorted order becomes dock order.
        if (window.toolBarBreak(bar))
            window.removeToolBarBreak(bar);
        // No break before the first bar of an area.
        if (lastRow != -1 && placed.row != lastRow)
            window.addToolBarBreak(area);
        window.addToolBar(area, bar);
        lastRow = placed.row;
    }
}

// Re-adds the dock widgets of one dock: each row a line across the dock, the
// windows of a row one after the other along it.
void ArrangeDocks(QMainWindow& window, Qt::DockWidgetArea area, std::vector<Placed> docks)
{
    std::sort(docks.begin(), docks.end(), Before);
    const Qt::Orientation along = IsHorizontal(area) ? Qt::Horizontal : Qt::Vertical;
    const Qt::Orientation across = along == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    QDockWidget* previous = nullptr;
    int lastRow = -1;
    for (const Placed& placed : docks) {
        auto* dock = static_cast<QDockWidget*>(placed.window);
        // A window in the same row is split along the dock after the previous one. A new row is
        // added across, so rows of a top dock stack vertically.
        if (previous && placed.row == lastRow)
            window.splitDockWidget(previous, dock, along);
        else
            window.addDockWidget(area, dock, across);
        previous = dock;
        lastRow = placed.row;
    }
}

} // namespace

DockablePlace ToolbarLayout::placeOf(const QMainWindow& window, const QWidget& dockable)
{
    if (const auto* dock = qobject_cast<const QDockWidget*>(&dockable))
        return PlaceOfDock(window, *dock);
    return PlaceOfToolBar(window, static_cast<const QToolBar&>(dockable));
}

QMap<QString, DockablePlace> ToolbarLayout::restore(QMainWindow& window,
                                                    const ToolbarLayoutStore& store)
{
    // The places of the default layout, measured on the laid-out window.
    window.ensurePolished();
    if (window.layout())
        window.layout()->activate();

    QMap<QString, DockablePlace> restored;
    std::map<Qt::ToolBarArea, std::vector<Placed>> toolBarDocks;
    std::map<Qt::DockWidgetArea, std::vector<Placed>> widgetDocks;
    std::vector<std::pair<QDockWidget*, DockablePlace>> floating;
    // One counter runs over toolbars and docks, giving each its default order.
    int order = 0;

    for (QToolBar* bar : Dockables<QToolBar>(window)) {
        const DockablePlace current = PlaceOfToolBar(window, *bar);
        Qt::ToolBarArea area = window.toolBarArea(bar);
        DockablePlace target = current;
        // The measured place is passed as the fallback; the result is empty when the store has no
        // entry.
        if (const auto stored = store.read(bar->objectName(), kindOfBar(*bar), current)) {
            // The main menu cannot be hidden: nothing could show it again.
            if (bar->toggleViewAction()->isVisible())
                bar->setHidden(!stored->visible);
            const DockName* dock = DockNamed(stored->dockedTo);
            // The stored place is used only for a known side the bar may dock to. Otherwise the
            // bar stays in its area at its measured row and offset, though the stored entry is
            // still reported.
            if (dock && bar->isAreaAllowed(dock->toolBarArea)) {
                area = dock->toolBarArea;
                target = *stored;
            }
            restored.insert(bar->objectName(), *stored);
        }
        // Bars without an entry are re-added too, so they keep their place among the restored
        // ones.
        toolBarDocks[area].push_back({bar, target.dockRow, target.dockPos, order++});
    }

    for (QDockWidget* dock : Dockables<QDockWidget>(window)) {
        const DockablePlace current = PlaceOfDock(window, *dock);
        Qt::DockWidgetArea area = window.dockWidgetArea(dock);
        DockablePlace target = current;
        auto stored = store.read(dock->objectName(), Kind::ToolWindow, current);
        if (stored && stored->isFloating() && !OnSomeScreen(*stored))
            stored.reset();
        if (stored) {
            dock->setHidden(!stored->visible);
            const DockName* named =
                DockNamed(stored->isFloating() ? stored->lastDock : stored->dockedTo);
            if (named && dock->isAreaAllowed(named->dockArea)) {
                area = named->dockArea;
                target = *stored;
            }
            if (stored->isFloating())
                floating.emplace_back(dock, *stored);
            else if (!named || !dock->isAreaAllowed(named->dockArea))
                stored->clientSize.reset(); // left where it is, at its size
            restored.insert(dock->objectName(), *stored);
        }
        // Docks in no area are not arranged.
        if (area != Qt::NoDockWidgetArea)
            widgetDocks[area].push_back({dock, target.dockRow, target.dockPos, order++});
    }

    for (auto& [area, bars] : toolBarDocks)
        ArrangeToolBars(window, area, bars);
    for (auto& [area, docks] : widgetDocks)
        ArrangeDocks(window, area, docks);
    // Floating comes after every dock is in its area, then the dock moves to its stored corner.
    for (auto& [dock, place] : floating) {
        dock->setFloating(true);
        dock->move(place.floatLeft, place.floatTop);
    }
    return restored;
}

void ToolbarLayout::applySizes(QMainWindow& window, const QMap<QString, DockablePlace>& places)
{
    // Index 0 holds widths, index 1 heights, of the same docks.
    QList<QDockWidget*> across[2];
    QList<int> sizes[2];
    for (QDockWidget* dock : Dockables<QDockWidget>(window)) {
        const auto place = places.constFind(dock->objectName());
        // Skips windows without an entry, without a size, or hidden.
        if (place == places.constEnd() || !place->clientSize || dock->isHidden())
            continue;
        const QSize client = *place->clientSize;
        // The dock's frame around its content; zero when there is no content, as clientSize then
        // was the whole dock.
        const QSize frame = dock->widget() ? dock->size() - dock->widget()->size() : QSize();
        if (dock->isFloating()) {
            // A floating dock takes its exact stored size.
            dock->resize(client + frame);
            continue;
        }
        // Widths and heights are shared with the page view and the
        // neighbours; the dock areas take them as proportions.
        across[0].append(dock);
        sizes[0].append(client.width() + frame.width());
        across[1].append(dock);
        sizes[1].append(client.height() + frame.height());
    }
    if (!across[0].isEmpty()) {
        // Each orientation is given only to the docks it applies to within their areas.
        window.resizeDocks(across[0], sizes[0], Qt::Horizontal);
        window.resizeDocks(across[1], sizes[1], Qt::Vertical);
    }
}

void ToolbarLayout::save(const QMainWindow& window, ToolbarLayoutStore& store)
{
    // Hidden windows are written as well, with visible false.
    for (const QToolBar* bar : Dockables<QToolBar>(window))
        store.write(bar->objectName(), kindOfBar(*bar), PlaceOfToolBar(window, *bar));
    for (const QDockWidget* dock : Dockables<QDockWidget>(window))
        store.write(dock->objectName(), Kind::ToolWindow, PlaceOfDock(window, *dock));
}
