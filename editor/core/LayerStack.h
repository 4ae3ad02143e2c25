#pragma once

#include "editor/core/Layer.h"
#include "editor/core/VectorObject.h"
#include "page/core/Page.h"
#include "page/core/PixelFormat.h"

#include <QColor>
#include <QImage>

class QPainter;

#include <memory>
#include <vector>

// The content of the layered page view for the open page: the layers (layer 0
// holds a copy of the page image expanded to ARGB32 for editing), the drawn
// objects over them, the current layer and the changed mark. It is a value:
// copying it copies layers and objects, which is what an undo snapshot needs.
class LayerStack
{
public:
    // The grey the view shows where no layer covers it; flattening fills
    // uncovered parts of the page with it.
    static QColor backgroundColor();

    // One empty background layer (no page open).
    LayerStack();
    LayerStack(const LayerStack& other);
    LayerStack& operator=(const LayerStack& other);
    LayerStack(LayerStack&&) noexcept = default;
    LayerStack& operator=(LayerStack&&) noexcept = default;
    ~LayerStack();

    // The view's content right after a page was loaded: the page image as the
    // only layer, locked and without a visible box, no objects, mark cleared.
    static LayerStack fromPage(const Page& page);

    int layerCount() const { return static_cast<int>(m_layers.size()); }
    // index must be valid.
    const Layer& layer(int index) const;
    Layer& layer(int index);
    const std::vector<Layer>& layers() const { return m_layers; }
    bool isValidLayer(int index) const { return index >= 0 && index < layerCount(); }

    int currentLayer() const { return m_current; }
    bool setCurrentLayer(int index);

    // Adds on top and makes it current; returns its index.
    int addLayer(Layer layer);
    // Inserts at index (0 to layerCount()) and makes it current.
    bool insertLayer(int index, Layer layer);
    // The background layer cannot be removed while it is the only one.
    bool removeLayer(int index);
    // Moves a layer to another index; an index outside the list does nothing.
    bool moveLayer(int from, int to);
    // Merges the upper layer into the lower one (lower < upper): one layer at
    // index lower holds both as the view shows them. Above the background it
    // covers both layers' areas and takes their smaller X and Y; merged into
    // the background it keeps the background's area. It keeps the lower
    // layer's locked, visible box and selectable flags and becomes current;
    // the upper layer goes, with its mask. The caller sets the changed mark.
    bool mergeLayers(int lower, int upper);
    // Replaces every layer but the background (LoadPage's first step).
    void removeUpperLayers();

    int objectCount() const { return static_cast<int>(m_objects.size()); }
    const VectorObject& object(int index) const;
    VectorObject& object(int index);
    const std::vector<std::unique_ptr<VectorObject>>& objects() const { return m_objects; }
    void addObject(std::unique_ptr<VectorObject> object);
    bool removeObject(int index);
    void clearObjects();
    // How objects are drawn onto this page: its resolution and whether it is
    // black and white (set by fromPage).
    const ObjectPaintContext& objectContext() const { return m_objectContext; }
    void setObjectContext(const ObjectPaintContext& context) { m_objectContext = context; }

    // Marks a change the layer and object counts do not show (merging layers).
    bool changedMark() const { return m_changedMark; }
    void setChangedMark(bool changed) { m_changedMark = changed; }

    // The view counts as changed when it has more than one layer, any object,
    // or the changed mark. Edits of the background's own pixels alone do not.
    bool hasChanges() const;

    // All visible layers composited over one another as the view shows them at
    // 100 %, the objects drawn on top, in one ARGB32 image covering
    // canvasRect(). A layer is drawn at its transparency with its operation
    // (LayerOperations), cut by the mask layer right above it when there is
    // one; a magnifying layer shows what lies under it enlarged instead of its
    // image. Uncovered parts are backgroundColor().
    QImage Flatten() const;
    // What Flatten() covers, in view coordinates: from the left-most /
    // top-most layer edge (the origin when none lies beyond it) to the
    // furthest right and bottom edge of the background and of every layer
    // that is not cropped.
    QRect canvasRect() const;

    // The pieces of Flatten(), for a view that repaints only what changed.
    // Composes layers first to last onto target (ARGB32 premultiplied or
    // RGB32), whose top-left pixel lies at origin in view coordinates,
    // touching only area (view coordinates).
    void composeLayers(QImage& target, QPoint origin, const QRect& area, int first, int last) const;
    // Draws the objects over target, inside area only.
    void paintObjects(QImage& target, QPoint origin, const QRect& area) const;
    // Whether a visible magnifier lies among layers first to last: what it
    // shows depends on pixels outside any area, so it needs a whole canvas.
    bool hasMagnifier(int first, int last) const;

    // Flatten() as a page with the given parameters, in the pixel format of
    // the page the stack was made from (fromPage), so that committing a page
    // never changes its kind; a stack made otherwise takes the format the
    // parameters describe.
    Page toPage(const PageParameters& parameters) const;

private:
    // The background layer alone on the view's grey, for magnifiers that
    // look at the background only.
    QImage backgroundOnly(QSize size, QPoint origin) const;
    // Draws layer index (content being its image, or what it magnifies) with
    // the mask above it, as Flatten() does, inside area only.
    void paintLayer(QImage& target, QPoint origin, const QRect& area, size_t index,
                    const QImage& content) const;

    std::vector<Layer> m_layers;
    std::vector<std::unique_ptr<VectorObject>> m_objects;
    int m_current = 0;
    bool m_changedMark = false;
    QImage::Format m_pageFormat = QImage::Format_Invalid;
    ObjectPaintContext m_objectContext;
    // The palette of the page that was loaded, so that a palette page goes
    // back into its own colours.
    QVector<QRgb> m_pageColorTable;
};
