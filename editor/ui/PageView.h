#pragma once

#include "editor/core/AreaSelection.h"
#include "editor/core/LayerStack.h"
#include "editor/core/PageObject.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PageViewTool;
class QLineEdit;
class QPlainTextEdit;
class QMenu;

// The layered page view `ImageEnView1`: shows the open page's LayerStack
// (layer 0 the page, further layers and drawn objects over it) on grey, zoomed
// and scrollable. The view owns the stack; whoever edits it in place calls
// refresh() afterwards. Mouse work goes to the tool in force (PageViewTool),
// which reports what the user did to layers through layerNotify().
//
// A page whose horizontal and vertical resolutions differ (a fax "normal"
// page of 204 by 98 dpi) is shown at its true physical proportions by the
// display transform alone: zoom is the horizontal scale and the vertical
// scale is stretched by dpiX / dpiY. The pixels are never resampled, and
// layer and object coordinates stay page pixels.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr double kMinZoom = 5.0;
    static constexpr double kMaxZoom = 500.0;
    // One Ctrl+wheel step zooms by this factor.
    static constexpr double kWheelZoomFactor = 1.25;

    // What the user did to a layer with the mouse.
    enum class LayerEvent {
        Selected,
        Moved,
        Resized,
        Moving,
        Resizing,
        Rotating,
        Rotated,
        BeginResizing,
        BeginMoving
    };
    Q_ENUM(LayerEvent)

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    const LayerStack& layers() const { return m_stack; }
    LayerStack& layers() { return m_stack; }
    void setLayers(LayerStack stack);
    // Redraws after the stack was changed in place.
    void refresh();

    // No page shown: the current layer's image is smaller than 2 by 2 pixels.
    bool isEmpty() const;

    // The resolution of the open page, in dots per inch.
    void setResolution(int dpiX, int dpiY);
    int dpiX() const { return m_dpiX; }
    int dpiY() const { return m_dpiY; }
    // How much taller than wide one page pixel is shown (dpiX / dpiY; 1 when
    // either is unknown).
    double shownPixelAspect() const;

    // Zoom in percent, limited to kMinZoom..kMaxZoom.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    // The largest zoom at which the whole page fits into the view.
    double fitZoom() const;

    // Smooth (linear) resampling of the magnified page instead of none.
    // Below 100 % the page is always averaged, so thin lines stay visible.
    void setBestQuality(bool on);
    bool bestQuality() const { return m_bestQuality; }

    // "Show Layers Box": frames around every layer with a visible box.
    void setShowLayersBox(bool on);
    bool showLayersBox() const { return m_showLayersBox; }
    // "Aspect Ratio": resizing a layer keeps its width-to-height ratio.
    void setKeepAspectRatio(bool on) { m_keepAspectRatio = on; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }

    // The tool that gets the mouse; the view owns it. nullptr: the mouse
    // does nothing.
    void setTool(std::unique_ptr<PageViewTool> tool);
    PageViewTool* tool() const { return m_tool.get(); }

    // Whether the layers' alpha channels are honoured in drawing; when off,
    // every layer is drawn opaque (the stack itself keeps its alpha).
    void setAlphaChannel(bool on);
    bool alphaChannel() const { return m_alphaChannel; }

    // A look the page is shown through ("Show as Fax"): it gets the page's
    // layers and resolution and gives the picture to draw over the area the
    // page takes on the screen. The layers stay as they are, and the look is
    // taken again whenever the page is drawn anew. An empty function shows
    // the page itself.
    using PageLook = std::function<QImage(const LayerStack& layers, int dpiX, int dpiY)>;
    void setPageLook(PageLook look);
    bool hasPageLook() const { return static_cast<bool>(m_look); }

    // Conversions between the view's client area and page pixels.
    QPointF mapToPage(const QPoint& viewportPoint) const;
    QPointF mapFromPage(const QPointF& pagePoint) const;
    QRectF mapRectFromPage(const QRectF& pageRect) const;

    // The topmost visible, selectable layer (masks aside) at a page point,
    // or -1.
    int layerAt(const QPointF& pagePoint) const;

    // A layer is being moved or resized with the mouse: while it lasts the
    // layers below it and the ones above it are kept composited, and each
    // setLayerRect() repaints only the part of the page that changed.
    void beginLayerChange(int index);
    void setLayerRect(int index, const QRect& rect);
    // Ends the change, raises the closing notification (Moved or Resized),
    // and redraws the whole page once (the handler may have put the layer
    // back inside the page).
    void endLayerChange(int index, LayerEvent closing);
    // Raises layerNotify().
    void notifyLayer(int index, LayerEvent event);

    // Objects are being moved or resized with the mouse: while it lasts the
    // layers are kept composited without objects, and each objectsChanged()
    // repaints only the damaged part of the page (page pixels: where the
    // objects were and where they are now, bounds() of each).
    void beginObjectChange();
    void objectsChanged(const QRectF& damaged);
    // Ends the change; announces objectsEdited() when objects were edited.
    void endObjectChange(bool edited);

    void setContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // --- Drawn objects (PageViewObjects.cpp) ---
    // The drawn object at index, nullptr when it is of another type.
    PageObject* pageObject(int index);
    const PageObject* pageObject(int index) const;
    // The topmost visible, selectable object at a page point, or -1.
    int objectAt(const QPointF& pagePoint) const;
    // The selected objects, in the order they were selected.
    const std::vector<int>& selectedObjects() const { return m_selectedObjects; }
    // Replaces the selection and raises objectSelectionChanged() when it
    // changed.
    void setSelectedObjects(std::vector<int> indexes);
    void clearObjectSelection() { setSelectedObjects({}); }
    // The style the next drawn object starts from.
    ObjectStyle& newObjectStyle() { return m_newObjectStyle; }
    const ObjectStyle& newObjectStyle() const { return m_newObjectStyle; }
    // Adds an object the user has drawn, makes it the selection without
    // announcing that, and raises objectDrawn().
    int addDrawnObject(std::unique_ptr<PageObject> object);
    // Opens the in-place editor on a text or memo object; the typed text
    // goes into the object when editing ends (Enter, or the focus leaves).
    void editObjectText(int index);
    // The in-place editor, while one is open.
    QWidget* textEditor() const;
    // Ends in-place editing, keeping what was typed.
    void finishTextEditing();

    // --- Object undo and the area selection (PageViewEditing.cpp) ---
    // With automatic undo on, every press of the left button on a shown page
    // keeps a snapshot of all objects first.
    void setAutoUndo(bool on) { m_autoUndo = on; }
    bool autoUndo() const { return m_autoUndo; }
    // Keeps a copy of every object, replacing the copy kept before: there is
    // only ever one.
    void saveObjectSnapshot();
    bool hasObjectSnapshot() const { return m_objectSnapshot.has_value(); }
    // Puts the objects back as they were kept and drops the copy; false when
    // there is none.
    bool restoreObjectSnapshot();
    // Removes one object, keeping a snapshot first, and takes it out of the
    // selection.
    void removeObject(int index);
    // Adds objects and makes them the selection.
    void addObjects(std::vector<std::unique_ptr<PageObject>> objects);
    // The area selected on the current layer; empty when that layer has none.
    AreaSelection areaSelection() const;
    // Sets the area selection of the current layer.
    void setAreaSelection(const AreaSelection& area);
    void clearAreaSelection();

    // The page's layers composited at 100 % (for tests and printing).
    const QImage& composite() const { return m_composite; }
    // What the view draws for the page at 100 %: the composite, or what the
    // page look made of it.
    const QImage& shownImage() const { return m_look ? m_lookImage : m_composite; }
    // The composite at the zoom in force, when the view keeps one (zoomed
    // out); null otherwise.
    const QImage& scaledComposite() const { return m_scaled; }

signals:
    // The zoom changed (by setZoom or by the user's Ctrl+wheel).
    void zoomChanged(double percent);
    // The user acted on layer `index` with the mouse.
    void layerNotify(int index, PageView::LayerEvent event);
    // The object selection changed.
    void objectSelectionChanged();
    // The user has finished drawing the object at index.
    void objectDrawn(int index);
    // The user has moved, resized or retyped objects.
    void objectsEdited();
    // A double click the tool in force left to the view.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void renderComposite();
    // Takes the page look again from the composite.
    void renderLook();
    void renderScaled();
    // Makes m_composite a composite of its own that can be painted into.
    void ensureOwnComposite();
    // Re-composites the part of the page (view coordinates) that a layer
    // change touched, from the cached layers below, and repaints it.
    void updatePart(const QRect& area);
    void rescalePart(const QRect& area);
    void updateScrollBars();
    double scaleX() const;
    double scaleY() const;
    QSize zoomedSize() const;
    // Top-left corner of the page in viewport coordinates.
    QPoint pageOrigin() const;

    LayerStack m_stack;
    // The stack composited at 100 %, and where its top-left corner lies
    // relative to the view's origin (negative when a layer lies left of or
    // above the page).
    QImage m_composite;
    QPoint m_compositeOffset;
    PageLook m_look;
    QImage m_lookImage;
    // The composite at the current zoom, kept while zoomed out (the common
    // case: a whole page in sight), so that painting only copies pixels.
    QImage m_scaled;
    // While a layer is moved or resized: the layers under it composited
    // (-1 when no change is going on), and from which layer up the changed
    // part is composited again.
    QImage m_below;
    int m_changeFirst = -1;
    bool m_changeWholePage = false;
    // Counts full redraws, so that a change's end redraws only once.
    quint64 m_refreshes = 0;

    double m_zoom = 100.0;
    bool m_bestQuality = false;
    bool m_showLayersBox = false;
    bool m_keepAspectRatio = true;
    bool m_alphaChannel = true;
    int m_dpiX = 0;
    int m_dpiY = 0;
    std::unique_ptr<PageViewTool> m_tool;
    std::unique_ptr<PageViewTool> m_retiredTool;
    QMenu* m_contextMenu = nullptr; // owned by the window

    std::vector<int> m_selectedObjects;
    ObjectStyle m_newObjectStyle;
    bool m_autoUndo = false;
    std::optional<std::vector<std::unique_ptr<VectorObject>>> m_objectSnapshot;
    // The area selection and the layer it was made on.
    AreaSelection m_area;
    int m_areaLayer = -1;
    // The in-place text editor (a child of the viewport) and its object.
    QWidget* m_textEditor = nullptr;
    int m_editedObject = -1;
};
