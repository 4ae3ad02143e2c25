// The editor window's stamps: the stamps folder and its list, dragging
// stamps onto the page, saving a layer as a stamp, adding and copying stamp
// files.
#include "editor/ui/TFaxEditForm.h"

#include "editor/core/StampLibrary.h"
#include "editor/ui/EditorHost.h"
#include "editor/ui/EditorWindowChrome.h"
#include "editor/ui/OpenPictureDialog.h"
#include "editor/ui/PageView.h"
#include "editor/ui/StampList.h"
#include "editor/ui/ThumbnailImage.h"
#include "foundation/core/Prompter.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/MessageFormat.h"
#include "page/core/PageList.h"

#include <QAction>
#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QInputDialog>
#include <QStandardItemModel>

namespace {
// A stamp dropped on the page shows at half its transparency.
constexpr int kDroppedTransparencyDivisor = 2;

// Hands the drag and drop events of one widget to the editor.
class DropHook : public QObject
{
public:
    using Handler = std::function<bool(QEvent*)>;
    // The editor, as parent, owns the hook, so it is deleted with the window; the handler is kept
    // for the hook's lifetime.
    DropHook(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    // Only the four drag events go to the handler, whose answer decides whether the event stops
    // here; every other event passes on to the widget untouched. The watched object is not looked
    // at, so each hook serves the one widget it is installed on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return m_handler(event);
        default:
            return false;
        }
    }

private:
    Handler m_handler;
};

// A cancelled dialog gives no value, while an accepted empty text comes back as an empty string,
// so callers can tell the two apart.
std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& prompt)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// Null when the drag carries anything other than stamp data, such as files dragged in from
// outside; every caller checks for that.
const StampDragData* StampsOf(const QMimeData* data)
{
    return qobject_cast<const StampDragData*>(data);
}
} // namespace

// The default name query and file chooser set here may be replaced afterwards through
// setStampNameQuery and setStampFileChooser. CreateStampsDir comes last because it also fills the
// stamp list.
void TFaxEditForm::connectStamps()
{
    FStampNameQuery = AskText;
    FStampFileChooser = [](QWidget* parent) {
        return OpenPictureDialog::getPictureFileName(parent);
    };
    connect(action(QStringLiteral("acLayersSaveAsStamp")), &QAction::triggered, this,
            &TFaxEditForm::acLayersSaveAsStampExecute);
    connect(action(QStringLiteral("acFileAddStamps")), &QAction::triggered, this,
            &TFaxEditForm::acFileAddStampsExecute);
    QWidget* target = ImageEnView1()->viewport();
    target->setAcceptDrops(true);
    // DragLeave needs no answer, so it is simply swallowed. Every other drag event is checked by
    // ImageEnView1DragOver; a refused one is ignored, so no drop is offered. An accepted one is
    // forced to a copy, so the stamp list keeps its entries.
    target->installEventFilter(new DropHook(this, [this](QEvent* event) {
        if (event->type() == QEvent::DragLeave)
            return true;
        // This cast holds: DragEnter, DragMove and Drop events all derive from QDropEvent, and
        // DragLeave has already returned.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!ImageEnView1DragOver(drag->mimeData())) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        // StampsOf cannot be null here, because ImageEnView1DragOver refuses any drag without
        // stamp data.
        if (event->type() == QEvent::Drop)
            ImageEnView1DragDrop(drag->position().toPoint(),
                                 StampsOf(drag->mimeData())->captions());
        return true;
    }));
    CreateStampsDir();
}

void TFaxEditForm::setStampNameQuery(TextQuery query)
{
    FStampNameQuery = std::move(query);
}

void TFaxEditForm::setStampFileChooser(PictureChooser chooser)
{
    FStampFileChooser = std::move(chooser);
}

// With no folder from the host, the function returns before the list is loaded. The trailing slash
// lets stamp names be appended directly. Starter stamps are written only into a folder made just
// now, and a failed mkpath warns but still goes on to load the list.
void TFaxEditForm::CreateStampsDir()
{
    const QString folder = m_host.stampsFolder();
    if (folder.isEmpty())
        return;
    FStampsDir = QDir::cleanPath(folder) + QLatin1Char('/');
    if (!QFileInfo(FStampsDir).isDir()) {
        if (QDir().mkpath(FStampsDir)) {
            // A new folder gets a few stamps of ours, so that a new user
            // sees what stamps are for.
            StampLibrary::WriteStarterStamps(FStampsDir);
        } else {
            m_host.prompter().showWarning(
                MessageFormat::Format(LangConst(QStringLiteral("SStampsDirNotCreated")),
                                      {QDir::toNativeSeparators(FStampsDir)}));
        }
    }
    LoadStampList();
}

void TFaxEditForm::LoadStampList()
{
    // Cleared first, so a reload after saving or adding a stamp does not duplicate entries; an
    // empty FStampsDir leaves the list empty.
    FStampThumbnails->clear();
    if (FStampsDir.isEmpty())
        return;
    const QSize box = imvStamps()->look().thumbnailSize;
    for (const QString& name : StampLibrary::ListStampFiles(FStampsDir)) {
        auto* item = new QStandardItem(name);
        // Every entry gets the thumbnail's size, so an unreadable stamp takes the same cell as one
        // with a picture.
        item->setData(box, Qt::SizeHintRole);
        // A stamp that cannot be read keeps its entry, with its caption.
        const Result<StampLibrary::StampPicture> stamp = StampLibrary::ReadStamp(FStampsDir + name);
        if (stamp.ok())
            item->setData(MakeThumbnail(stamp.value().image, box), Qt::DecorationRole);
        FStampThumbnails->appendRow(item);
    }
}

// --- Dragging stamps onto the page --------------------------------------------------

bool TFaxEditForm::ImageEnView1DragOver(const QMimeData* data) const
{
    // Only drags that start in this window's own stamp list are taken; stamp data from any other
    // list is refused.
    const StampDragData* stamps = StampsOf(data);
    if (!stamps || stamps->source() != imvStamps())
        return false;
    const PageView& view = *ImageEnView1();
    const LayerStack& stack = view.layers();
    // A drop needs a page image in layer 0 that is at least 2 by 2 pixels.
    if (view.isEmpty() || stack.layerCount() == 0)
        return false;
    const QSize page = stack.layer(0).size();
    return page.width() >= 2 && page.height() >= 2;
}

void TFaxEditForm::ImageEnView1DragDrop(const QPoint& viewPoint, const QStringList& captions)
{
    PageView& view = *ImageEnView1();
    LayerStack& stack = view.layers();
    // Page coordinates are cut toward zero; for example, 12.7, 40.2 gives 12, 40.
    const QPointF onPage = view.mapToPage(viewPoint);
    const QPoint at(static_cast<int>(onPage.x()), static_cast<int>(onPage.y()));
    // The view's resolution is used only when no valid page is open, for example while
    // FCurrentPage is -1.
    int pageDpiX = view.dpiX();
    int pageDpiY = view.dpiY();
    if (FPages->isValidIndex(FCurrentPage)) {
        pageDpiX = FPages->page(FCurrentPage).parameters().dpiX;
        pageDpiY = FPages->page(FCurrentPage).parameters().dpiY;
    }
    // Each caption is read again from disk. A stamp that fails is reported and skipped, and all
    // the dropped stamps land at the same point.
    for (const QString& caption : captions) {
        const Result<StampLibrary::StampPicture> stamp =
            StampLibrary::ReadStamp(FStampsDir + caption);
        if (!stamp.ok()) {
            m_host.prompter().showError(stamp.status().text());
            continue;
        }
        Layer layer = newLayer();
        layer.image = stamp.value().image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Integer division, so a transparency of 255 becomes 127.
        layer.transparency /= kDroppedTransparencyDivisor;
        layer.position = at;
        const QSize printed = StampLibrary::PrintedSize(layer.image.size(), stamp.value().dpiX,
                                                        stamp.value().dpiY, pageDpiX, pageDpiY);
        // An empty display size shows the stamp at its pixel size. Otherwise the stamp is scaled
        // so that it prints at its own resolution on the page's resolution.
        layer.displaySize = printed == layer.image.size() ? QSize() : printed;
        const int index = stack.addLayer(std::move(layer));
        // As if the user had moved it there: it is kept inside the page.
        ImageEnView1LayerNotify(index, static_cast<int>(PageView::LayerEvent::Moved));
    }
    view.refresh();
    // Triggering runs acSelObjectsExecute, which switches to the layer tool so the dropped stamps
    // can be moved at once.
    action(QStringLiteral("acSelLayers"))->trigger();
    UpdateLayerPanel();
    UpdateLayerList();
    view.setFocus();
}

// --- Saving, adding and copying stamps ------------------------------------------------

void TFaxEditForm::acLayersSaveAsStampExecute()
{
    // With no name query set, the command does nothing.
    if (!FStampNameQuery)
        return;
    if (FStampsDir.isEmpty()) {
        // Without a stamps folder the name would make a file anywhere.
        m_host.prompter().showError(LangConst(QStringLiteral("SErrorCreateStampsDir")));
        return;
    }
    const std::optional<QString> name =
        FStampNameQuery(this, windowTitle(), LangConst(QStringLiteral("SQuerySaveAsStamps")));
    if (!name)
        return;
    // The name makes a file in the stamps folder and nowhere else.
    const Status allowed = StampLibrary::CheckStampName(*name);
    if (!allowed.ok()) {
        m_host.prompter().showError(allowed.text());
        return;
    }
    const LayerStack& stack = ImageEnView1()->layers();
    const QString path = FStampsDir + *name + QStringLiteral(".tif");
    QImageWriter writer(path, "tiff");
    // Whatever layer is current is saved, including the page image in layer 0.
    if (!writer.write(stack.layer(stack.currentLayer()).image)) {
        m_host.prompter().showError(tr("Cannot write the stamp \"%1\": %2")
                                        .arg(QDir::toNativeSeparators(path), writer.errorString()));
        return;
    }
    LoadStampList();
}

void TFaxEditForm::acFileAddStampsExecute()
{
    // A missing chooser and a cancelled choice both give an empty name, and nothing happens.
    const QString chosen = FStampFileChooser ? FStampFileChooser(this) : QString();
    if (chosen.isEmpty())
        return;
    // mkpath also succeeds for a folder that already exists, and it recreates one that was removed
    // after start-up.
    if (FStampsDir.isEmpty() || !QDir().mkpath(FStampsDir)) {
        m_host.prompter().showError(LangConst(QStringLiteral("SErrorCreateStampsDir")));
        return;
    }
    const QString target = FStampsDir + QFileInfo(chosen).fileName();
    if (CopyStampFile(chosen, target))
        LoadStampList();
    else
        m_host.prompter().showError(LangConst(QStringLiteral("SErrorCopyStamp")));
}

bool TFaxEditForm::CopyStampFile(const QString& source, const QString& target)
{
    // On Yes the old file is removed so the copy can take its place. On No, or if the removal
    // fails, the copy fails and the caller shows SErrorCopyStamp.
    if (QFileInfo::exists(target)) {
        const Prompter::Answer answer = m_host.prompter().ask(
            Prompter::Icon::Question, Prompter::Buttons::YesNo,
            MessageFormat::Format(LangConst(QStringLiteral("SErrorStampExists")),
                                  {QDir::toNativeSeparators(target)}));
        if (answer == Prompter::Answer::Yes)
            QFile::remove(target);
    }
    // Never over an existing file: answering No keeps the old stamp.
    return QFile::copy(source, target);
}
