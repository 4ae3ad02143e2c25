// The editor window's editing commands: undo, cut, copy, paste, select all
// and delete. Each decides from the focus and the tool in force what it acts
// on, serving the fax number box first, since the commands' shortcuts reach
// them from every control of the window.
#include "editor/ui/TFaxEditForm.h"

#include "editor/core/AreaSelection.h"
#include "editor/core/ObjectClipboardFormat.h"
#include "editor/ui/ClipboardAccess.h"
#include "editor/ui/EditorHost.h"
#include "editor/ui/EditorWindowChrome.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailList.h"
#include "foundation/core/Prompter.h"
#include "i18n/core/LanguageManager.h"
#include "page/core/PageList.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>

#include <algorithm>

namespace {
// A picture pasted or dropped as a layer shows at this transparency.
constexpr int kPastedTransparency = 127;
// Pasted objects land this far right of and below where they were copied.
constexpr double kPasteOffset = 5.0;

bool HasFocus(const QWidget* window, const QWidget* control)
{
    const QWidget* focused = window->focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The MIME types pictures come in as, in order of preference after our own.
const char* const kBitmapTypes[] = {"image/png", "image/bmp", "image/x-bmp", "image/x-win-bitmap",
                                    "image/jpeg"};
const QLatin1String kSvgType("image/svg+xml");

// A raster picture on the clipboard: ours first, then a bitmap.
QImage ClipboardBitmap(const QMimeData* data)
{
    if (!data)
        return {};
    const QString raw = ObjectClipboardFormat::rawImageMimeType();
    if (data->hasFormat(raw)) {
        Result<QImage> image = ObjectClipboardFormat::decodeRawImage(data->data(raw));
        if (image.ok())
            return std::move(image).value();
    }
    for (const char* type : kBitmapTypes) {
        if (!data->hasFormat(QLatin1String(type)))
            continue;
        QImage image;
        if (image.loadFromData(data->data(QLatin1String(type))))
            return image;
    }
    if (data->hasImage())
        return qvariant_cast<QImage>(data->imageData());
    return {};
}

// A vector picture on the clipboard drawn at size (its own size when
// empty); null when there is none.
QImage ClipboardVectorPicture(const QMimeData* data, const QSize& size = QSize())
{
    if (!data || !data->hasFormat(kSvgType))
        return {};
    QByteArray bytes = data->data(kSvgType);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "svg");
    if (size.isValid())
        reader.setScaledSize(size);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
} // namespace

void TFaxEditForm::connectClipboardActions()
{
    const std::pair<const char*, void (TFaxEditForm::*)()> commands[] = {
        {"acOperUndo", &TFaxEditForm::acOperUndoExecute},
        {"acOperCut", &TFaxEditForm::acOperCutExecute},
        {"acOperCopy", &TFaxEditForm::acOperCopyExecute},
        {"acOperPaste", &TFaxEditForm::acOperPasteExecute},
        {"acOperSelectAll", &TFaxEditForm::acOperSelectAllExecute},
        {"acOperDel", &TFaxEditForm::acOperDelExecute}};
    for (const auto& [name, handler] : commands) {
        QAction* command = action(QString::fromLatin1(name));
        // The shortcuts work wherever the focus is in the window.
        command->setShortcutContext(Qt::WindowShortcut);
        connect(command, &QAction::triggered, this, handler);
    }
    // New objects and moves can be undone once.
    ImageEnView1()->setAutoUndo(true);
}

namespace {
// Whether Select Rectangle or Select Polygon is in force (Select Ellipse
// does not count for the editing commands).
bool AreaToolChecked(const TFaxEditForm& form)
{
    return form.action(QStringLiteral("acSelRectangle"))->isChecked() ||
           form.action(QStringLiteral("acSelPolygon"))->isChecked();
}

void PutImage(const QImage& image)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(ObjectClipboardFormat::rawImageMimeType(),
                  ObjectClipboardFormat::encodeRawImage(image));
    data->setData(QStringLiteral("image/png"), Encoded(image, "PNG"));
    data->setData(QStringLiteral("image/bmp"), Encoded(image, "BMP"));
    data->setImageData(image);
    ClipboardAccess::put(std::move(data));
}

std::vector<const PageObject*> selectedPageObjects(const PageView& view)
{
    std::vector<const PageObject*> objects;
    for (const int index : view.selectedObjects()) {
        if (const PageObject* object = view.pageObject(index))
            objects.push_back(object);
    }
    return objects;
}

void PutObjects(const PageView& view)
{
    const std::vector<const PageObject*> objects = selectedPageObjects(view);
    if (objects.empty())
        return;
    auto data = std::make_unique<QMimeData>();
    data->setData(ObjectClipboardFormat::objectsMimeType(),
                  ObjectClipboardFormat::encodeObjects(objects));
    ClipboardAccess::put(std::move(data));
}

// Removes the current layer together with the mask layer right above it,
// unless it is the last one; the layer after it, or the new last layer,
// becomes current.
void RemoveCurrentLayer(LayerStack& stack)
{
    const int current = stack.currentLayer();
    if (stack.layerCount() <= 1)
        return;
    const bool hasMask = stack.isValidLayer(current + 1) && stack.layer(current + 1).mask;
    if (hasMask && stack.layerCount() > 2)
        stack.removeLayer(current + 1);
    stack.removeLayer(current);
    stack.setCurrentLayer(std::min(current, stack.layerCount() - 1));
}

// Takes the selected objects out in one step (the caller has kept the
// snapshot that undoes the whole command).
void RemoveSelectedObjects(PageView& view)
{
    std::vector<int> selected = view.selectedObjects();
    std::sort(selected.rbegin(), selected.rend());
    view.clearObjectSelection();
    for (const int index : selected)
        view.layers().removeObject(index);
    view.refresh();
}
} // namespace

// --- Undo -----------------------------------------------------------------------

void TFaxEditForm::acOperUndoExecute()
{
    if (HasFocus(this, cbFaxNumber())) {
        cbFaxNumber()->lineEdit()->undo();
        return;
    }
    ImageEnView1()->restoreObjectSnapshot();
}

// --- Copy and cut -----------------------------------------------------------------

void TFaxEditForm::acOperCopyExecute()
{
    PageView& view = *ImageEnView1();
    LayerStack& stack = view.layers();
    if (HasFocus(this, cbFaxNumber())) {
        cbFaxNumber()->lineEdit()->copy();
    } else if (inLayerMode()) {
        PutImage(stack.layer(stack.currentLayer()).image);
    } else if (HasFocus(this, &view) && AreaToolChecked(*this)) {
        const QImage& image = stack.layer(stack.currentLayer()).image;
        const AreaSelection area = view.areaSelection();
        PutImage(area.isEmpty() ? image : area.copyFrom(image, LayerStack::backgroundColor()));
    } else {
        PutObjects(view);
    }
}

void TFaxEditForm::acOperCutExecute()
{
    PageView& view = *ImageEnView1();
    LayerStack& stack = view.layers();
    if (HasFocus(this, cbFaxNumber())) {
        cbFaxNumber()->lineEdit()->cut();
    } else if (inLayerMode()) {
        PutImage(stack.layer(stack.currentLayer()).image);
        // The last layer always stays, though it was copied.
        RemoveCurrentLayer(stack);
        view.refresh();
        UpdateLayerPanel();
        UpdateLayerList();
    } else if (HasFocus(this, &view) && AreaToolChecked(*this)) {
        const AreaSelection area = view.areaSelection();
        if (area.isEmpty())
            return;
        Layer& layer = stack.layer(stack.currentLayer());
        PutImage(area.copyFrom(layer.image, LayerStack::backgroundColor()));
        area.fill(layer.image, LayerStack::backgroundColor());
        view.refresh();
    } else {
        if (view.selectedObjects().empty())
            return;
        view.saveObjectSnapshot();
        PutObjects(view);
        RemoveSelectedObjects(view);
    }
}

// --- Paste --------------------------------------------------------------------------

void TFaxEditForm::acOperPasteExecute()
{
    PageView& view = *ImageEnView1();
    if (HasFocus(this, cbFaxNumber())) {
        cbFaxNumber()->lineEdit()->paste();
        return;
    }
    const QMimeData* data = ClipboardAccess::contents();
    if (!data)
        return;
    const QImage bitmap = ClipboardBitmap(data);
    if (!bitmap.isNull()) {
        PasteAsNewLayer(bitmap);
        return;
    }
    const bool areaTool = HasFocus(this, &view) && AreaToolChecked(*this);
    if (areaTool) {
        // No bitmap, an area tool in force: a vector picture goes into the
        // selected area, stretched to it (or, with no area, onto a new layer
        // at its own size); without one, objects are pasted as usual below.
        const AreaSelection area = view.areaSelection();
        LayerStack& stack = view.layers();
        Layer& layer = stack.layer(stack.currentLayer());
        const QRect box = area.boundingRect(layer.image.size());
        if (!box.isEmpty()) {
            const QImage picture = ClipboardVectorPicture(data, box.size());
            if (!picture.isNull()) {
                if (layer.image.format() != QImage::Format_ARGB32_Premultiplied &&
                    layer.image.format() != QImage::Format_ARGB32 &&
                    layer.image.format() != QImage::Format_RGB32)
                    layer.image = layer.image.convertToFormat(QImage::Format_ARGB32);
                QPainter painter(&layer.image);
                painter.setClipPath(area.path());
                painter.drawImage(box.topLeft(), picture);
                painter.end();
                view.refresh();
                return;
            }
        } else if (const QImage picture = ClipboardVectorPicture(data); !picture.isNull()) {
            PasteAsNewLayer(picture);
            return;
        }
    }
    const QString objectsType = ObjectClipboardFormat::objectsMimeType();
    if (!data->hasFormat(objectsType))
        return;
    Result<std::vector<std::unique_ptr<PageObject>>> objects =
        ObjectClipboardFormat::decodeObjects(data->data(objectsType));
    if (!objects.ok()) {
        // Objects of a layout this version cannot read: say so rather than
        // paste something else.
        m_host.prompter().showError(objects.status().text());
        return;
    }
    if (objects.value().empty())
        return;
    view.saveObjectSnapshot();
    RemoveSelectedObjects(view);
    for (auto& object : objects.value())
        object->moveBy(QPointF(kPasteOffset, kPasteOffset));
    view.addObjects(std::move(objects).value());
}

void TFaxEditForm::PasteAsNewLayer(const QImage& image)
{
    PageView& view = *ImageEnView1();
    Layer layer = newLayer();
    layer.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    layer.displaySize = QSize();
    // At the page's top left corner.
    layer.position = view.layers().layer(0).position;
    layer.transparency = kPastedTransparency;
    view.layers().addLayer(std::move(layer));
    view.refresh();
    UpdateLayerPanel();
    UpdateLayerList();
    action(QStringLiteral("acSelLayers"))->trigger();
}

// --- Select all -----------------------------------------------------------------------

void TFaxEditForm::acOperSelectAllExecute()
{
    if (HasFocus(this, cbFaxNumber())) {
        cbFaxNumber()->lineEdit()->selectAll();
        return;
    }
    PageView& view = *ImageEnView1();
    std::vector<int> all(static_cast<size_t>(view.layers().objectCount()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    view.setSelectedObjects(std::move(all));
}

// --- Delete ------------------------------------------------------------------------------

void TFaxEditForm::acOperDelExecute()
{
    PageView& view = *ImageEnView1();
    LayerStack& stack = view.layers();
    if (HasFocus(this, cbFaxNumber())) {
        cbFaxNumber()->lineEdit()->del();
    } else if (HasFocus(this, imvDoc()) && !FPages->isEmpty()) {
        // Pages cannot go while the document is still being read: the pages
        // still coming would take their places.
        if (documentReading())
            return;
        if (m_host.prompter().ask(Prompter::Icon::Question, Prompter::Buttons::YesNo,
                                  LangConst(QStringLiteral("SDeleteSelectedImages"))) ==
            Prompter::Answer::Yes)
            deleteSelectedPages();
    } else if (HasFocus(this, imvStamps()) && imvStamps()->currentRow() >= 0) {
        if (m_host.prompter().ask(Prompter::Icon::Question, Prompter::Buttons::YesNo,
                                  LangConst(QStringLiteral("SDeleteSelectedStamps"))) ==
            Prompter::Answer::Yes) {
            // Only the current entry goes, whatever else is selected; a file
            // that cannot be deleted simply stays in the list.
            const QString caption =
                imvStamps()->model()->index(imvStamps()->currentRow(), 0).data().toString();
            QFile::remove(FStampsDir + caption);
            LoadStampList();
        }
    } else if ((HasFocus(this, imvLayers()) || HasFocus(this, &view)) && inLayerMode()) {
        RemoveCurrentLayer(stack);
        view.refresh();
        UpdateLayerPanel();
        UpdateLayerList();
    } else if (HasFocus(this, &view)) {
        // One at a time, each after its own snapshot: Undo brings back the
        // last one removed.
        std::vector<const VectorObject*> doomed;
        for (const int index : view.selectedObjects())
            doomed.push_back(&stack.object(index));
        for (const VectorObject* object : doomed) {
            const auto& objects = stack.objects();
            const auto found =
                std::find_if(objects.begin(), objects.end(),
                             [object](const auto& candidate) { return candidate.get() == object; });
            if (found != objects.end())
                view.removeObject(static_cast<int>(found - objects.begin()));
        }
    }
}

void TFaxEditForm::deleteSelectedPages()
{
    PageView& view = *ImageEnView1();
    const int pagesBefore = FPages->count();
    QList<int> doomed = imvDoc()->selectedRows();
    if (doomed.size() <= 1)
        doomed = {imvDoc()->currentRow()};
    std::sort(doomed.rbegin(), doomed.rend());
    for (const int page : doomed)
        FPages->remove(page);

    // No page is open now; the view keeps only its first layer, as new.
    FCurrentPage = -1;
    LayerStack& stack = view.layers();
    stack.setCurrentLayer(0);
    stack.removeUpperLayers();
    Layer& first = stack.layer(0);
    Layer defaults;
    defaults.image = first.image;
    first = defaults;
    if (pagesBefore == 1)
        first.displaySize = QSize(1, 1);
    view.refresh();
    LabelPages();
    const int shown = imvDoc()->currentRow();
    if (FPages->isValidIndex(shown))
        imvDocImageSelect(shown);
    UpdateLayerPanel();
    UpdateLayerList();
}
