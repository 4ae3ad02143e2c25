// The editor window's layers: the layer list, the property tabs, the layer
// commands and the view's layer notifications.
#include "editor/ui/TFaxEditForm.h"

#include "document/core/DocumentReaders.h"
#include "editor/core/LayerGeometry.h"
#include "editor/core/LayerRotation.h"
#include "editor/core/LayerStack.h"
#include "editor/ui/EditorHost.h"
#include "editor/ui/EditorWindowChrome.h"
#include "editor/ui/LayerRotateDialog.h"
#include "editor/ui/LayerSelectTool.h"
#include "editor/ui/OpenPictureDialog.h"
#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailImage.h"
#include "editor/ui/ThumbnailList.h"
#include "foundation/core/Prompter.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/MessageFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace {
// The "Magnification" track bar holds the factor times ten.
constexpr double kMagnificationSteps = 10.0;
// A layer picture loaded from a file shows at half its transparency.
constexpr int kLoadedTransparencyDivisor = 2;
// Layers of this size or less get no thumbnail.
constexpr int kSmallestListedSide = 1;

// Decides whether UpdateLayerList gives a layer a row at all. Both sides must exceed
// kSmallestListedSide, so a 1x1 layer or a 1x300 strip gets none.
bool IsListed(const Layer& layer)
{
    return layer.size().width() > kSmallestListedSide &&
           layer.size().height() > kSmallestListedSide;
}
// The objects drawn over a thumbnail of the layer that covers `covered` (view
// coordinates), by the painting the view uses.
QImage WithObjects(const QImage& thumbnail, const LayerStack& stack, const QRect& covered)
{
    // A null thumbnail or an empty covered rectangle comes back unchanged. The empty check also
    // keeps the scale factors below from dividing by a zero width or height.
    if (thumbnail.isNull() || covered.isEmpty())
        return thumbnail;
    // The copy is drawn on rather than the thumbnail itself, in a format QPainter paints on
    // whatever format MakeThumbnail returned.
    QImage drawn = thumbnail.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&drawn);
    // Scaling and then translating maps view coordinates to thumbnail pixels as (p -
    // covered.topLeft()) * scale. For example, with covered at (10,20) sized 400x200 and a 100x50
    // thumbnail, the scale is 0.25 and the view point (110,70) lands at (25,12.5).
    painter.scale(double(drawn.width()) / covered.width(),
                  double(drawn.height()) / covered.height());
    painter.translate(-covered.topLeft());
    ObjectPaintContext context = stack.objectContext();
    // Small as it is, a thumbnail reads better smoothed.
    context.crisp = false;
    // Every object of the stack is painted, also those outside covered; the image's own edges cut
    // them off.
    for (const auto& object : stack.objects())
        object->paint(painter, context);
    return drawn;
}
} // namespace

// Wires the view and the panel controls to the form's handlers. The view takes the layer select
// tool and the box and aspect settings the two view actions hold at this moment; after that, only
// their toggled signals keep it in step.
void TFaxEditForm::connectLayerControls()
{
    PageView* view = m_chrome->ImageEnView1;
    view->setTool(std::make_unique<LayerSelectTool>());
    view->setShowLayersBox(action(QStringLiteral("acViewShowLayersBox"))->isChecked());
    view->setKeepAspectRatio(action(QStringLiteral("acViewAspectRatio"))->isChecked());
    // The view's event enum reaches the handler as an int, and ImageEnView1LayerNotify casts it
    // back.
    connect(view, &PageView::layerNotify, this, [this](int index, PageView::LayerEvent event) {
        ImageEnView1LayerNotify(index, static_cast<int>(event));
    });
    connect(m_chrome->imvLayers, &ThumbnailList::imageSelected, this,
            &TFaxEditForm::imvLayersImageSelect);

    // Connects a named action's triggered signal to a handler without parameters; the connection
    // drops the bool that triggered carries.
    const auto on = [this](const char* name, void (TFaxEditForm::*handler)()) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("acLayerAdd", &TFaxEditForm::acLayerAddExecute);
    on("acLayerIns", &TFaxEditForm::acLayerInsExecute);
    on("acLayerMerge", &TFaxEditForm::acLayerMergeExecute);
    on("acLayerUp", &TFaxEditForm::acLayerUpExecute);
    on("acLayerDown", &TFaxEditForm::acLayerDownExecute);
    on("acLayerRotate", &TFaxEditForm::acLayerRotateExecute);
    on("acLayersLoad", &TFaxEditForm::acLayersLoadExecute);
    connect(action(QStringLiteral("acViewShowLayersBox")), &QAction::toggled, this,
            &TFaxEditForm::acViewShowLayersBoxExecute);
    connect(action(QStringLiteral("acViewAspectRatio")), &QAction::toggled, this,
            &TFaxEditForm::acViewAspectRatioExecute);

    // Visible (CheckBox1) and Mask (CheckBox10) have handlers of their own, since they act outside
    // layer mode or on another box. The other four flags share LayerFlagClick, each passing the
    // Layer member it writes.
    connect(m_chrome->CheckBox1, &QCheckBox::toggled, this, &TFaxEditForm::CheckBox1Click);
    connect(m_chrome->CheckBox3, &QCheckBox::toggled, this,
            [this](bool checked) { LayerFlagClick(&Layer::cropped, checked); });
    connect(m_chrome->CheckBox5, &QCheckBox::toggled, this,
            [this](bool checked) { LayerFlagClick(&Layer::visibleBox, checked); });
    connect(m_chrome->CheckBox6, &QCheckBox::toggled, this,
            [this](bool checked) { LayerFlagClick(&Layer::locked, checked); });
    connect(m_chrome->CheckBox4, &QCheckBox::toggled, this,
            [this](bool checked) { LayerFlagClick(&Layer::magnify, checked); });
    connect(m_chrome->CheckBox10, &QCheckBox::toggled, this, &TFaxEditForm::CheckBox10Click);
    // The combo boxes pass their new index, which is -1 when they have no current item; their
    // handlers ignore that value.
    connect(m_chrome->TrackBar1, &QSlider::valueChanged, this, &TFaxEditForm::TrackBar1Change);
    connect(m_chrome->TrackBar3, &QSlider::valueChanged, this, &TFaxEditForm::TrackBar3Change);
    connect(m_chrome->ComboBox2, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TFaxEditForm::ComboBox2Change);
    connect(m_chrome->ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TFaxEditForm::ComboBox1Change);
    connect(m_chrome->ComboBox3, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TFaxEditForm::ComboBox3Change);
}

// A chooser that is set replaces the open-picture dialog in acLayersLoadExecute; an empty one
// brings the dialog back.
void TFaxEditForm::setPictureChooser(PictureChooser chooser)
{
    FPictureChooser = std::move(chooser);
}

// Likewise, a chooser that is set asks for the angle in acLayerRotateExecute instead of
// LayerRotateDialog.
void TFaxEditForm::setRotationChooser(RotationChooser chooser)
{
    FRotationChooser = std::move(chooser);
}

// Layer mode is just the checked state of the Select Layers action, which imvLayersImageSelect and
// PasteAsNewLayer trigger.
bool TFaxEditForm::inLayerMode() const
{
    return action(QStringLiteral("acSelLayers"))->isChecked();
}

// Maps a list row to its layer through FLayerOfRow. A row outside the list, such as the -1 of no
// selection, gives -1.
int TFaxEditForm::layerOfRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(FLayerOfRow.size()))
        return -1;
    return FLayerOfRow[static_cast<size_t>(row)];
}

// Works as the inverse lookup. A layer without a row, such as one too small to list, gives -1,
// which then goes to selectRow.
int TFaxEditForm::rowOfLayer(int layer) const
{
    const auto found = std::find(FLayerOfRow.begin(), FLayerOfRow.end(), layer);
    return found == FLayerOfRow.end() ? -1 : static_cast<int>(found - FLayerOfRow.begin());
}

// --- The layer list and the property tabs ---------------------------------------

void TFaxEditForm::UpdateLayerList()
{
    // Both are emptied together, so the rows and FLayerOfRow are rebuilt in step and match index
    // for index. An empty view leaves the list empty.
    FLayerThumbnails->clear();
    FLayerOfRow.clear();
    const PageView& view = *m_chrome->ImageEnView1;
    if (view.isEmpty())
        return;
    const LayerStack& stack = view.layers();
    const QString layerWord = LangConst(QStringLiteral("SLayer"));
    const QSize box = m_chrome->imvLayers->look().thumbnailSize;
    for (int k = 0; k < stack.layerCount(); ++k) {
        const Layer& layer = stack.layer(k);
        // A layer of a pixel or less has no thumbnail. Each thumbnail keeps
        // the index of its layer, so the rows after it still find theirs,
        // and its caption names that index.
        if (!IsListed(layer))
            continue;
        // For example, with layers 0 to 3 where layer 2 is 1x1, the captions read Layer 0, Layer 1
        // and Layer 3, and FLayerOfRow becomes {0, 1, 3}.
        auto* item = new QStandardItem(layerWord + QLatin1Char(' ') + QString::number(k));
        // The thumbnail shows the layer as drawn, at the page's proportions.
        const QSize shown = layer.size();
        // The pixel aspect is corrected by how far the shown size stretches the picture. A 200x100
        // image shown at 400x100 with a pixel aspect of 1 gives 1 * 100 / 100 * 200 / 400 = 0.5.
        // IsListed has already made the shown width nonzero.
        const double aspect = view.shownPixelAspect() * shown.height() / layer.image.height() *
                              layer.image.width() / shown.width();
        QImage thumbnail = MakeThumbnail(layer.image, box, aspect);
        // The drawn objects show on the page's own thumbnail, where a
        // committed page will have them.
        if (k == 0 && stack.objectCount() > 0)
            thumbnail = WithObjects(thumbnail, stack, layer.rect());
        // The size hint is the box, so every row takes the same cell whatever shape its thumbnail
        // has.
        item->setData(thumbnail, Qt::DecorationRole);
        item->setData(box, Qt::SizeHintRole);
        FLayerThumbnails->appendRow(item);
        FLayerOfRow.push_back(k);
    }
    // Reselects the current layer's row; when that layer has no row, selectRow receives -1.
    m_chrome->imvLayers->selectRow(rowOfLayer(stack.currentLayer()));
}

// Copies the current layer's properties into the panel. FLayerPanelLock stays raised meanwhile,
// because each setChecked, setValue or setCurrentIndex may fire a change signal whose handler
// would otherwise write back into the layer and refresh. The transparency slider is filled only in
// layer mode, since outside it the slider holds the objects' style.
void TFaxEditForm::UpdateLayerPanel()
{
    const LayerStack& stack = m_chrome->ImageEnView1->layers();
    if (stack.isValidLayer(stack.currentLayer())) {
        const Layer& layer = stack.layer(stack.currentLayer());
        const bool layerMode = inLayerMode();
        FLayerPanelLock = true;
        if (layerMode)
            m_chrome->TrackBar1->setValue(layer.transparency);
        m_chrome->ComboBox2->setEnabled(layerMode);
        m_chrome->lbOperation->setEnabled(layerMode);
        m_chrome->CheckBox1->setChecked(layer.visible);
        m_chrome->CheckBox3->setChecked(layer.cropped);
        m_chrome->CheckBox4->setChecked(layer.magnify);
        m_chrome->CheckBox5->setChecked(layer.visibleBox);
        m_chrome->CheckBox6->setChecked(layer.locked);
        m_chrome->CheckBox10->setChecked(layer.mask);
        // A hair added against 2.9 * 10 coming out as 28.999...
        m_chrome->TrackBar3->setValue(
            static_cast<int>(layer.magnification * kMagnificationSteps + 1e-9));
        m_chrome->ComboBox1->setCurrentIndex(layer.magnifyStyle);
        m_chrome->ComboBox2->setCurrentIndex(layer.operation);
        m_chrome->ComboBox3->setCurrentIndex(layer.magnifySource);
        FLayerPanelLock = false;
    }
    // The view then takes the zoom slider's value unless FZoomFollowing is set; this runs even
    // when no layer is current.
    if (!FZoomFollowing)
        m_chrome->ImageEnView1->setZoom(m_chrome->TrackBar2->value());
}

void TFaxEditForm::TBPopupMenu1Popup()
{
    // Merging needs at least two layers chosen in the layer list.
    action(QStringLiteral("acLayerMerge"))
        ->setEnabled(m_chrome->imvLayers->selectedRows().size() > 1);
}

// When setCurrentLayer reports failure for the row's layer, nothing else happens. Otherwise the
// view repaints, the panel refills and Select Layers is triggered.
void TFaxEditForm::imvLayersImageSelect(int row)
{
    PageView& view = *m_chrome->ImageEnView1;
    if (!view.layers().setCurrentLayer(layerOfRow(row)))
        return;
    view.viewport()->update();
    UpdateLayerPanel();
    action(QStringLiteral("acSelLayers"))->trigger();
}

void TFaxEditForm::acViewShowLayersBoxExecute(bool checked)
{
    m_chrome->ImageEnView1->setShowLayersBox(checked);
}

void TFaxEditForm::acViewAspectRatioExecute(bool checked)
{
    m_chrome->ImageEnView1->setKeepAspectRatio(checked);
}

// --- The view's layer notifications ----------------------------------------------

void TFaxEditForm::ImageEnView1LayerNotify(int index, int event)
{
    // An invalid index is ignored entirely. Otherwise each notification first shows the layer's x,
    // y, width and height in the status bar through the SRectangle pattern.
    PageView& view = *m_chrome->ImageEnView1;
    LayerStack& stack = view.layers();
    if (!stack.isValidLayer(index))
        return;
    Layer& layer = stack.layer(index);
    m_chrome->sbMainPanel1->setText(MessageFormat::Format(
        LangConst(QStringLiteral("SRectangle")),
        {layer.position.x(), layer.position.y(), layer.size().width(), layer.size().height()}));
    // The page layer bounds moved or resized upper layers; layer 0 itself is never adjusted here.
    const QRect background = stack.layer(0).rect();
    switch (static_cast<PageView::LayerEvent>(event)) {
    case PageView::LayerEvent::Selected:
        m_chrome->imvLayers->selectRow(rowOfLayer(index));
        UpdateLayerPanel();
        break;
    case PageView::LayerEvent::Moved:
        if (index > 0) {
            // LayerGeometry changes the layer in place, which is why the view is refreshed right
            // after.
            LayerGeometry::KeepMovedInside(layer, background);
            view.refresh();
        }
        break;
    case PageView::LayerEvent::Resized:
        if (index > 0) {
            LayerGeometry::KeepResizedInside(layer, background);
            view.refresh();
        }
        break;
    default:
        break;
    }
}

// --- Property tabs --------------------------------------------------------------

namespace {
// Returns null when the stack's current index is not valid; each caller checks for that before
// writing.
Layer* currentLayerOf(PageView& view)
{
    LayerStack& stack = view.layers();
    return stack.isValidLayer(stack.currentLayer()) ? &stack.layer(stack.currentLayer()) : nullptr;
}
} // namespace

// The lock is checked first, so refilling the panel never reaches ComboBox4Change either.
void TFaxEditForm::CheckBox1Click(bool checked)
{
    if (FLayerPanelLock)
        return;
    // Outside layer mode "Visible" is the objects' style.
    if (!inLayerMode()) {
        ComboBox4Change();
        return;
    }
    ChangeCurrentLayer([checked](Layer& layer) { layer.visible = checked; });
}

// Most panel handlers funnel through here: one edit to the current layer, then a redraw. Nothing
// happens with no current layer.
void TFaxEditForm::ChangeCurrentLayer(const std::function<void(Layer&)>& change)
{
    // Nothing while UpdateLayerPanel fills the controls from the layer.
    if (FLayerPanelLock)
        return;
    if (Layer* layer = currentLayerOf(*m_chrome->ImageEnView1)) {
        change(*layer);
        m_chrome->ImageEnView1->refresh();
    }
}

// flag points to a bool member of Layer. For example, &Layer::locked makes layer.*flag the layer's
// locked field.
void TFaxEditForm::LayerFlagClick(bool Layer::*flag, bool checked)
{
    ChangeCurrentLayer([flag, checked](Layer& layer) { layer.*flag = checked; });
}

// Mask writes its flag directly and then flips Visible. The lock is down, so when that box's state
// changes, CheckBox1Click runs too: in layer mode it sets visible to !checked and refreshes, and
// outside layer mode it calls ComboBox4Change.
void TFaxEditForm::CheckBox10Click(bool checked)
{
    if (FLayerPanelLock)
        return;
    if (Layer* layer = currentLayerOf(*m_chrome->ImageEnView1)) {
        layer->mask = checked;
        // A mask is not drawn itself: ticking it hides the layer.
        m_chrome->CheckBox1->setChecked(!checked);
        m_chrome->ImageEnView1->refresh();
    }
}

void TFaxEditForm::TrackBar1Change(int position)
{
    if (FLayerPanelLock)
        return;
    // Outside layer mode "Transparency" is the objects' style.
    if (!inLayerMode()) {
        ComboBox4Change();
        return;
    }
    ChangeCurrentLayer([position](Layer& layer) { layer.transparency = position; });
}

void TFaxEditForm::TrackBar3Change(int position)
{
    // The slider holds the factor times ten, so position 25 gives 2.5.
    ChangeCurrentLayer(
        [position](Layer& layer) { layer.magnification = position / kMagnificationSteps; });
}

void TFaxEditForm::ComboBox2Change(int index)
{
    // Ignores the -1 that an emptied combo box sends, so no layer ever gets -1 as its operation.
    if (index < 0)
        return;
    ChangeCurrentLayer([index](Layer& layer) { layer.operation = index; });
}

void TFaxEditForm::ComboBox1Change(int index)
{
    if (index < 0)
        return;
    ChangeCurrentLayer([index](Layer& layer) { layer.magnifyStyle = index; });
}

void TFaxEditForm::ComboBox3Change(int index)
{
    if (index < 0)
        return;
    ChangeCurrentLayer([index](Layer& layer) { layer.magnifySource = index; });
}

// --- Layer commands ----------------------------------------------------------------

Layer TFaxEditForm::newLayer() const
{
    // Builds the template for new layers: default Layer fields, with a clear image of the current
    // layer's size and format, transparent when the format has alpha and white otherwise. A null
    // current image leaves the new image null. Callers overwrite fields afterwards.
    const LayerStack& stack = m_chrome->ImageEnView1->layers();
    Layer layer;
    const QImage& current = stack.layer(stack.currentLayer()).image;
    if (!current.isNull()) {
        // A clear sheet the size of the current layer's picture.
        layer.image = QImage(current.size(), current.format());
        if (layer.image.hasAlphaChannel())
            layer.image.fill(Qt::transparent);
        else
            layer.image.fill(Qt::white);
    }
    return layer;
}

void TFaxEditForm::acLayerAddExecute()
{
    PageView& view = *m_chrome->ImageEnView1;
    // Where addLayer puts the layer, and whether it becomes current, is up to LayerStack.
    view.layers().addLayer(newLayer());
    view.refresh();
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::acLayerInsExecute()
{
    PageView& view = *m_chrome->ImageEnView1;
    LayerStack& stack = view.layers();
    int index = stack.currentLayer();
    // A new layer never comes between a mask and the layer it cuts.
    if (index > 0 && stack.layer(index).mask)
        --index;
    stack.insertLayer(index, newLayer());
    view.refresh();
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::acLayerMergeExecute()
{
    PageView& view = *m_chrome->ImageEnView1;
    LayerStack& stack = view.layers();
    std::vector<int> chosen;
    // Rows without a layer are skipped. With fewer than two layers chosen, nothing merges, but the
    // panel and list are still rebuilt.
    for (const int row : m_chrome->imvLayers->selectedRows()) {
        const int layer = layerOfRow(row);
        if (layer >= 0)
            chosen.push_back(layer);
    }
    std::sort(chosen.begin(), chosen.end());
    if (chosen.size() > 1) {
        // From the top down, so that the lower indexes stay where they are.
        for (size_t i = chosen.size() - 1; i > 0; --i)
            stack.mergeLayers(chosen[i - 1], chosen[i]);
        // Set explicitly, as in acLayerRotateExecute, so the merge counts as an edit of the page.
        stack.setChangedMark(true);
        view.refresh();
    }
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::moveCurrentLayer(int step)
{
    PageView& view = *m_chrome->ImageEnView1;
    LayerStack& stack = view.layers();
    const int from = stack.currentLayer();
    // A mask layer that is current is never carried along; it moves alone.
    const bool carriesMask =
        !stack.layer(from).mask && stack.isValidLayer(from + 1) && stack.layer(from + 1).mask;
    // The layer (and its mask) swaps places with its neighbour in that
    // direction; the neighbour above a carried mask lies one further up.
    const int neighbour = step < 0 ? from - 1 : from + (carriesMask ? 2 : 1);
    if (!stack.isValidLayer(neighbour))
        return;
    const int to = step < 0 ? from + (carriesMask ? 1 : 0) : from;
    stack.moveLayer(neighbour, to);
    stack.setCurrentLayer(from + step);
    view.refresh();
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::acLayerUpExecute()
{
    moveCurrentLayer(-1);
}

void TFaxEditForm::acLayerDownExecute()
{
    moveCurrentLayer(+1);
}

void TFaxEditForm::acLayerRotateExecute()
{
    PageView& view = *m_chrome->ImageEnView1;
    Layer* layer = currentLayerOf(view);
    // Needs a current layer with a picture and a non-empty view. An empty optional from the
    // chooser or dialog, and a null rotated image, leave the layer untouched.
    if (!layer || layer->image.isNull() || view.isEmpty())
        return;
    const std::optional<double> angle = FRotationChooser
                                            ? FRotationChooser(this, layer->image)
                                            : LayerRotateDialog::askAngle(this, layer->image);
    if (!angle)
        return;
    const QImage rotated = RotatedLayerImage(layer->image, *angle);
    if (rotated.isNull())
        return;
    // A resized layer keeps its scale; a layer above the page turns about
    // its centre.
    const QSize before = layer->size();
    const QPoint centre = layer->position + QPoint(before.width() / 2, before.height() / 2);
    // The shown size scales with the new image. A 100x50 image shown at 200x100 and turned to
    // 50x100 gets a display size of (50 * 200 / 100, 100 * 100 / 50) = (100, 200), with each side
    // at least 1.
    if (!layer->displaySize.isEmpty() && !layer->image.isNull()) {
        layer->displaySize =
            QSize(std::max(1, static_cast<int>(std::lround(rotated.width() * before.width() /
                                                           double(layer->image.width())))),
                  std::max(1, static_cast<int>(std::lround(rotated.height() * before.height() /
                                                           double(layer->image.height())))));
    }
    layer->image = rotated;
    // The centre comes from the size before the turn. A layer at (0,0) of 200x100 has its centre
    // at (100,50); if size() then reads 100x200, the layer moves to (50,-50).
    if (view.layers().currentLayer() > 0)
        layer->position = centre - QPoint(layer->size().width() / 2, layer->size().height() / 2);
    // The turn is an edit of the page like any other: switching pages asks
    // about it, also when the page has no other layer.
    view.layers().setChangedMark(true);
    view.refresh();
    UpdateLayerList();
}

void TFaxEditForm::acLayersLoadExecute()
{
    PageView& view = *m_chrome->ImageEnView1;
    const Layer& background = view.layers().layer(0);
    // Uses the same limit as listing: the page layer must exceed one pixel on each side. An empty
    // path means the choice was cancelled.
    if (view.isEmpty() || background.size().width() <= kSmallestListedSide ||
        background.size().height() <= kSmallestListedSide)
        return;
    const QString path =
        FPictureChooser ? FPictureChooser(this) : OpenPictureDialog::getPictureFileName(this);
    if (path.isEmpty())
        return;
    // The picture is read before anything changes: a file that cannot be
    // read leaves the page as it was.
    Result<std::vector<Page>> read = DocumentReaders::read(path);
    if (!read.ok()) {
        m_host.prompter().showError(read.status().text());
        return;
    }
    // A read that succeeds still fails here when it holds no pages or its first page has no image.
    // Only the first page is used.
    if (read.value().empty() || read.value().front().image().isNull()) {
        m_host.prompter().showError(tr("Cannot read \"%1\": the file holds no picture.")
                                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    Layer layer = newLayer();
    layer.image = read.value().front().image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The transparency that newLayer's defaults give is halved with integer division, so an odd
    // value rounds down, for example 255 to 127.
    layer.transparency /= kLoadedTransparencyDivisor;
    view.layers().addLayer(std::move(layer));
    view.refresh();
    UpdateLayerPanel();
    UpdateLayerList();
}
