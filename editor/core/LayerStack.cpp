/*
 * Keeps a page's ordered layers, layer 0 being the background, and the vector objects drawn over
 * them, and composes them into one picture. Flatten sizes a canvas with canvasRect, fills it grey,
 * runs composeLayers over every layer and then paintObjects; composeLayers picks each layer's
 * content, its image or a magnified view, and paintLayer draws it with the mask above it, its
 * opacity and its operation. Each method here that changes the layer list also updates m_current.
 * fromPage and toPage carry the page's pixel format and colour table across an edit.
 */
#include "editor/core/LayerStack.h"

#include "editor/core/LayerOperations.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// A mask's pixels as opacity: white shows the layer under it, black hides it.
QImage maskOpacity(const QImage& mask, QSize size)
{
    // The mask is stretched to its display size first; its grey level then becomes alpha, so white
    // 255 shows fully and black 0 hides.
    const QImage grey = mask.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    QImage opacity(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* in = grey.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(opacity.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = qRgba(0, 0, 0, in[x]);
    }
    return opacity;
}

// The layer's picture as drawn at its own size, cut by the mask that lies
// over it; outside the mask's rectangle nothing of the layer shows.
QImage masked(const QImage& content, const QRect& where, const Layer& mask)
{
    QImage result(where.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The content is stretched to the layer's drawn size, so a displaySize differing from the
    // image size is honoured.
    painter.drawImage(QRect(QPoint(0, 0), where.size()), content);
    QImage window(where.size(), QImage::Format_ARGB32_Premultiplied);
    // The window starts transparent, so wherever the mask's rectangle does not reach,
    // DestinationIn clears the layer.
    window.fill(Qt::transparent);
    if (!mask.image.isNull() && !mask.size().isEmpty()) {
        QPainter windowPainter(&window);
        // The mask is placed at its offset from the layer's top-left corner.
        windowPainter.drawImage(mask.rect().topLeft() - where.topLeft(),
                                maskOpacity(mask.image, mask.size()));
    }
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, window);
    return result;
}

// What a magnifying layer shows: the part of source (an image whose origin
// lies at origin in view coordinates) around the layer's centre, enlarged to
// fill the layer.
QImage magnified(const QImage& source, QPoint origin, const Layer& layer)
{
    const QRect where = layer.rect();
    // A magnification of zero or less counts as 1, which keeps the division below away from zero.
    const double factor = layer.magnification > 0.0 ? layer.magnification : 1.0;
    // Example: a 200x100 layer at factor 2 shows a 100x50 part of the source centred on the
    // layer's centre.
    const QSizeF seen(where.width() / factor, where.height() / factor);
    // Subtracting origin turns the view-coordinate centre into source pixels.
    const QPointF centre = QRectF(where).center() - QPointF(origin);
    const QRectF from(centre.x() - seen.width() / 2, centre.y() - seen.height() / 2, seen.width(),
                      seen.height());
    QImage result(where.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The ellipse clip leaves the result's corners transparent.
    if (layer.magnifyStyle == Layer::MagnifyEllipse) {
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(QPointF(0, 0), QSizeF(where.size())));
        painter.setClipPath(ellipse);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(where.size())), source, from);
    return result;
}

} // namespace

QColor LayerStack::backgroundColor()
{
    return QColor(Qt::gray);
}

LayerStack::LayerStack()
{
    // One background layer always exists, so front() and layer 0 are valid from the start.
    m_layers.emplace_back();
}

LayerStack::LayerStack(const LayerStack& other)
    : m_layers(other.m_layers), m_current(other.m_current), m_changedMark(other.m_changedMark),
      m_pageFormat(other.m_pageFormat), m_objectContext(other.m_objectContext),
      m_pageColorTable(other.m_pageColorTable)
{
    // Objects are held through unique_ptr, so each is copied with clone().
    for (const auto& object : other.m_objects)
        m_objects.push_back(object->clone());
}

LayerStack& LayerStack::operator=(const LayerStack& other)
{
    if (this != &other) {
        // The whole copy, clones included, is made before this stack changes, then moved in.
        LayerStack copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LayerStack::~LayerStack() = default;

LayerStack LayerStack::fromPage(const Page& page)
{
    LayerStack stack;
    Layer& background = stack.m_layers.front();
    background.image = page.image().convertToFormat(QImage::Format_ARGB32);
    background.locked = true;
    background.visibleBox = false;
    stack.m_pageFormat = page.image().format();
    const PageParameters& parameters = page.parameters();
    stack.m_objectContext.pixelAspect = PixelAspect(parameters);
    // A page without a positive horizontal dpi gets the default for drawing objects.
    stack.m_objectContext.dpi = parameters.dpiX > 0 ? parameters.dpiX : PageParameters::kDefaultDpi;
    // Objects are drawn crisply on 1-bit pages.
    stack.m_objectContext.crisp =
        stack.m_pageFormat == QImage::Format_Mono || stack.m_pageFormat == QImage::Format_MonoLSB;
    // Only indexed pages keep their colour table, which toPage uses to convert back.
    if (stack.m_pageFormat == QImage::Format_Indexed8)
        stack.m_pageColorTable = page.image().colorTable();
    return stack;
}

const Layer& LayerStack::layer(int index) const
{
    Q_ASSERT(isValidLayer(index));
    return m_layers[static_cast<size_t>(index)];
}

Layer& LayerStack::layer(int index)
{
    Q_ASSERT(isValidLayer(index));
    return m_layers[static_cast<size_t>(index)];
}

bool LayerStack::setCurrentLayer(int index)
{
    if (!isValidLayer(index))
        return false;
    m_current = index;
    return true;
}

int LayerStack::addLayer(Layer layer)
{
    m_layers.push_back(std::move(layer));
    // The new layer goes on top and becomes current.
    m_current = layerCount() - 1;
    return m_current;
}

bool LayerStack::insertLayer(int index, Layer layer)
{
    // index may equal layerCount(), which appends.
    if (index < 0 || index > layerCount())
        return false;
    m_layers.insert(m_layers.begin() + index, std::move(layer));
    m_current = index;
    return true;
}

bool LayerStack::removeLayer(int index)
{
    // The only remaining layer is never removed, so the stack never becomes empty.
    if (!isValidLayer(index) || layerCount() == 1)
        return false;
    m_layers.erase(m_layers.begin() + index);
    // Example: current 3, removing 1 gives 2; current 0, removing 0 keeps 0, now the layer that
    // was above.
    m_current =
        std::min(m_current >= index && m_current > 0 ? m_current - 1 : m_current, layerCount() - 1);
    return true;
}

bool LayerStack::moveLayer(int from, int to)
{
    if (!isValidLayer(from) || !isValidLayer(to))
        return false;
    if (from == to)
        return true;
    Layer moving = std::move(m_layers[static_cast<size_t>(from)]);
    m_layers.erase(m_layers.begin() + from);
    m_layers.insert(m_layers.begin() + to, std::move(moving));
    // Only a current layer that is itself moved follows it to its new index.
    if (m_current == from)
        m_current = to;
    return true;
}

void LayerStack::removeUpperLayers()
{
    // Only the background remains.
    m_layers.resize(1);
    m_current = 0;
}

const VectorObject& LayerStack::object(int index) const
{
    Q_ASSERT(index >= 0 && index < objectCount());
    return *m_objects[static_cast<size_t>(index)];
}

VectorObject& LayerStack::object(int index)
{
    Q_ASSERT(index >= 0 && index < objectCount());
    return *m_objects[static_cast<size_t>(index)];
}

void LayerStack::addObject(std::unique_ptr<VectorObject> object)
{
    // A null object is ignored.
    if (object)
        m_objects.push_back(std::move(object));
}

bool LayerStack::removeObject(int index)
{
    if (index < 0 || index >= objectCount())
        return false;
    m_objects.erase(m_objects.begin() + index);
    return true;
}

void LayerStack::clearObjects()
{
    m_objects.clear();
}

bool LayerStack::hasChanges() const
{
    return layerCount() > 1 || !m_objects.empty() || m_changedMark;
}

QRect LayerStack::canvasRect() const
{
    // The area every layer that may enlarge the page covers, and the origin.
    QRect covered = m_layers.front().rect();
    // Cropped layers and layers of empty size never enlarge the canvas; the background always
    // counts.
    for (const Layer& layer : m_layers) {
        if (!layer.cropped && !layer.size().isEmpty())
            covered = covered.united(layer.rect());
    }
    // The canvas always contains the view's origin; example: background (0,0) 100x100 and a layer
    // at (-20,10) 50x50 give QRect(-20, 0, 120, 100).
    const int left = std::min(0, covered.left());
    const int top = std::min(0, covered.top());
    const int right = std::max(0, covered.right() + 1);
    const int bottom = std::max(0, covered.bottom() + 1);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QImage LayerStack::Flatten() const
{
    const QRect canvas = canvasRect();
    if (canvas.isEmpty())
        return {};
    QImage result(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    // A null image here means the allocation failed; it is returned as it is.
    if (result.isNull())
        return result;
    result.fill(backgroundColor());
    // Passing the canvas's top-left as origin turns view coordinates into pixels of result.
    composeLayers(result, canvas.topLeft(), canvas, 0, layerCount() - 1);
    paintObjects(result, canvas.topLeft(), canvas);
    // The canvas is opaque throughout, where premultiplied and plain alpha
    // are the same bytes.
    result.reinterpretAsFormat(QImage::Format_ARGB32);
    return result;
}

void LayerStack::composeLayers(QImage& target, QPoint origin, const QRect& area, int first,
                               int last) const
{
    // The range is clamped, so callers may pass any bounds.
    first = std::max(first, 0);
    last = std::min(last, layerCount() - 1);
    for (int i = first; i <= last; ++i) {
        const Layer& layer = m_layers[static_cast<size_t>(i)];
        // Masks are skipped here; paintLayer applies each to the layer below it.
        if (!layer.visible || layer.mask || layer.size().isEmpty())
            continue;
        if (!layer.rect().intersects(area))
            continue;
        // A canvas magnifier reads target as composed so far, that is the layers below it; a
        // background magnifier reads a fresh picture of the background alone.
        const QImage content = layer.magnify
                                   ? magnified(layer.magnifySource == Layer::MagnifyBackground
                                                   ? backgroundOnly(target.size(), origin)
                                                   : target,
                                               origin, layer)
                                   : layer.image;
        if (!content.isNull())
            paintLayer(target, origin, area, static_cast<size_t>(i), content);
    }
}

void LayerStack::paintObjects(QImage& target, QPoint origin, const QRect& area) const
{
    if (m_objects.empty())
        return;
    QPainter painter(&target);
    // Clip and translation let objects paint in view coordinates while touching only area.
    painter.setClipRect(area.translated(-origin));
    painter.translate(-origin);
    for (const auto& object : m_objects) {
        // Objects whose rounded bounds miss area are not painted.
        if (object->bounds().toAlignedRect().intersects(area))
            object->paint(painter, m_objectContext);
    }
}

bool LayerStack::hasMagnifier(int first, int last) const
{
    // The loop clamps its range as composeLayers does.
    for (int i = std::max(first, 0); i <= std::min(last, layerCount() - 1); ++i) {
        const Layer& layer = m_layers[static_cast<size_t>(i)];
        if (layer.magnify && layer.visible && !layer.mask)
            return true;
    }
    return false;
}

void LayerStack::paintLayer(QImage& target, QPoint origin, const QRect& area, size_t index,
                            const QImage& content) const
{
    const Layer& layer = m_layers[index];
    QRect clip = area.intersected(layer.rect());
    if (layer.cropped)
        clip = clip.intersected(m_layers.front().rect());
    // The clip is built in view coordinates, cropped layers also limited to the background, then
    // moved into target pixels and cut to the image.
    clip = clip.translated(-origin).intersected(target.rect());
    if (clip.isEmpty())
        return;
    QImage drawn = content;
    // A mask is the layer right above the one it cuts.
    if (index + 1 < m_layers.size() && m_layers[index + 1].mask)
        drawn = masked(drawn, layer.rect(), m_layers[index + 1]);
    const QRect where = layer.rect().translated(-origin);
    const double opacity = layer.transparency / static_cast<double>(Layer::kOpaque);
    // Smooth sampling is used only when the layer is stretched from its content's size.
    const bool scaled = layer.size() != drawn.size();
    // Normal goes straight through QPainter with the layer's opacity.
    if (layer.operation == Layer::kOperationNormal) {
        QPainter painter(&target);
        painter.setClipRect(clip);
        painter.setOpacity(opacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
        painter.drawImage(where, drawn);
        return;
    }
    // Every other operation goes through our own formulas: the layer is
    // first drawn as it would show in "Normal" into the damaged part only,
    // then combined pixel by pixel with what lies under it.
    QImage source(clip.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return;
    source.fill(Qt::transparent);
    {
        QPainter painter(&source);
        // The translation makes source's pixel (0,0) stand for clip's top-left, where
        // ComposeLayerImage places it.
        painter.translate(-clip.topLeft());
        painter.setOpacity(opacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
        painter.drawImage(where, drawn);
    }
    ComposeLayerImage(target, source, clip.topLeft(), clip, layer.operation);
}

bool LayerStack::mergeLayers(int lower, int upper)
{
    if (!isValidLayer(lower) || !isValidLayer(upper) || lower >= upper)
        return false;
    const Layer& a = m_layers[static_cast<size_t>(lower)];
    const Layer& b = m_layers[static_cast<size_t>(upper)];
    // A merge onto the background keeps the background's rectangle, cutting the upper layer to it;
    // otherwise the result covers both layers.
    const QRect area = lower == 0 ? a.rect() : a.rect().united(b.rect());
    if (area.isEmpty())
        return false;
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    // The lower layer is painted first and the upper one combined onto it with its own operation,
    // opacity and mask.
    for (const int index : {lower, upper}) {
        const Layer& layer = m_layers[static_cast<size_t>(index)];
        if (layer.visible && !layer.image.isNull() && !layer.size().isEmpty())
            paintLayer(image, area.topLeft(), area, static_cast<size_t>(index), layer.image);
    }
    // The merged layer gets default opacity, operation and display size, since those are already
    // in its pixels; lock, box and selectability come from the lower layer, read before the erase
    // below invalidates a and b.
    Layer merged;
    merged.image = image.convertToFormat(QImage::Format_ARGB32);
    merged.position = area.topLeft();
    merged.locked = a.locked;
    merged.visibleBox = a.visibleBox;
    merged.selectable = a.selectable;

    // The upper layer is erased first so the lower index stays valid; its mask goes with it.
    const bool upperHasMask =
        upper + 1 < layerCount() && m_layers[static_cast<size_t>(upper) + 1].mask;
    m_layers.erase(m_layers.begin() + upper, m_layers.begin() + upper + (upperHasMask ? 2 : 1));
    const bool lowerHasMask =
        lower + 1 < layerCount() && m_layers[static_cast<size_t>(lower) + 1].mask;
    if (lowerHasMask)
        m_layers.erase(m_layers.begin() + lower + 1); // its effect is in the merged pixels
    m_layers[static_cast<size_t>(lower)] = std::move(merged);
    m_current = lower;
    return true;
}

QImage LayerStack::backgroundOnly(QSize size, QPoint origin) const
{
    // A background magnifier reads this picture: the grey fill, then the background layer at its
    // place.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(backgroundColor());
    QPainter painter(&image);
    const Layer& background = m_layers.front();
    if (!background.image.isNull())
        painter.drawImage(background.rect().translated(-origin), background.image);
    return image;
}

Page LayerStack::toPage(const PageParameters& parameters) const
{
    const QImage flat = Flatten();
    // A stack not made by fromPage has no recorded format and is converted by the parameters;
    // otherwise the page returns to its original format and colour table.
    QImage image = m_pageFormat == QImage::Format_Invalid
                       ? ConvertToPixelFormat(flat, parameters, m_pageColorTable)
                       : ConvertToPixelFormat(flat, m_pageFormat, m_pageColorTable);
    return Page(std::move(image), parameters);
}
