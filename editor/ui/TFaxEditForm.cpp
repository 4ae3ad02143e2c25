#include "editor/ui/TFaxEditForm.h"

#include "document/core/DocumentReaders.h"
#include "editor/core/LayerStack.h"
#include "editor/ui/ColorSwatch.h"
#include "editor/ui/EditorActions.h"
#include "editor/ui/EditorHelpCommands.h"
#include "editor/ui/EditorHost.h"
#include "editor/ui/EditorWindowChrome.h"
#include "editor/ui/FaxLook.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/LayerSelectTool.h"
#include "editor/ui/OpenPictureDialog.h"
#include "editor/ui/PageThumbnailModel.h"
#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailList.h"
#include "editor/ui/ToolbarLayout.h"
#include "fax/core/FaxImage.h"
#include "foundation/core/Prompter.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/ui/LanguageController.h"
#include "page/core/PageList.h"
#include "send/ui/DocumentPrinter.h"
#include "send/ui/SendFaxCommand.h"
#include "settings/core/TIni.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>

#include <algorithm>

namespace {
constexpr int kTimer1Interval = 100; // ms between checks that the window is on screen

// Colours in the settings are stored as 0x00BBGGRR.
QColor FromColorRef(quint32 value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

quint32 ToColorRef(const QColor& colour)
{
    return static_cast<quint32>(colour.red()) | (static_cast<quint32>(colour.green()) << 8) |
           (static_cast<quint32>(colour.blue()) << 16);
}

bool SameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

constexpr QLatin1String kFaxImageExtension("tif");

QString AskSaveFileName(QWidget* parent, const QString& startFolder)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(startFolder);
    dialog.setNameFilters({QStringLiteral("TIFF (*.tif *.tiff)"), QStringLiteral("* (*)")});
    // The dialog adds the extension itself, so that it also asks before
    // overwriting the file of that full name.
    dialog.setDefaultSuffix(kFaxImageExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// The picture dialog with its preview, as Load Layer has it, offering the
// document kinds: a user sees what a file holds before replacing the pages.
QString AskOpenFileName(QWidget* parent, const QString& nameFilter)
{
    OpenPictureDialog dialog(parent);
    dialog.setNameFilters(nameFilter.split(QStringLiteral(";;")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Every format the readers know first, then any file (read as one picture).
QString documentOpenFilter()
{
    return DocumentReaders::openDialogFilter(
               QCoreApplication::translate("TFaxEditForm", "Fax documents and pictures")) +
           QStringLiteral(";;") + QCoreApplication::translate("TFaxEditForm", "All files") +
           QStringLiteral(" (*)");
}

// A name typed without an extension is given ".tif": the file is a TIFF
// whatever it is called, and without one no program would know that.
QString withDefaultExtension(const QString& fileName)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    QString named = fileName;
    if (!named.endsWith(QLatin1Char('.')))
        named += QLatin1Char('.');
    return named + kFaxImageExtension;
}
} // namespace

TFaxEditForm::TFaxEditForm(EditorHost& host, QWidget* parent)
    : QMainWindow(parent), m_host(host), FPages(std::make_unique<PageList>()),
      FSaveDialog(AskSaveFileName), FOpenDialog(AskOpenFileName),
      FDocumentReading(DocumentIntake::ReadDocumentEach)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FaxEditForm"));
    // A window of its own (own task-bar entry) even when a parent is given.
    setWindowFlag(Qt::Window, true);

    m_actions = new EditorActions(this);
    m_chrome = new EditorWindowChrome(*this, *m_actions);

    FPageThumbnails = new PageThumbnailModel(*FPages, m_chrome->imvDoc->look().thumbnailSize, this);
    m_chrome->imvDoc->setModel(FPageThumbnails);
    FLayerThumbnails = new QStandardItemModel(this);
    m_chrome->imvLayers->setModel(FLayerThumbnails);
    FStampThumbnails = new QStandardItemModel(this);
    m_chrome->imvStamps->setModel(FStampThumbnails);

    FSendCommand = new SendFaxCommand(*this, LanguageManager::instance().constants(),
                                      m_host.sendProgress(), this);
    FPrinter = std::make_unique<DocumentPrinter>(m_host.printers(), m_host.prompter());

    new EditorHelpCommands(this, action(QStringLiteral("acHelp")),
                           action(QStringLiteral("acAbout")), m_host.prompter());
    connectActions();
    connectControls();

    Timer1.setInterval(kTimer1Interval);
    connect(&Timer1, &QTimer::timeout, this, &TFaxEditForm::Timer1Timer);

    // FormCreate.
    FSent = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    FSavedAspectRatio = action(QStringLiteral("acViewAspectRatio"))->isChecked();
    m_chrome->ImageEnView1->setZoom(m_chrome->TrackBar2->value());
    fillLanguageMenu();
    setBuiltInTexts();
    // Every editor window reads the one section "FaxEditForm" of a language
    // file. The pen width and angle are numbers, not texts.
    new LanguageController(this, QStringLiteral("FaxEditForm"),
                           {QStringLiteral("IdMessage1"), QStringLiteral("Edit2"),
                            QStringLiteral("Edit6"), QStringLiteral("cbFaxNumber")});
    // The page captions are made from a message text, not kept by the
    // controller: they are made again in the new language.
    connect(&LanguageManager::instance(), &LanguageManager::languageChanged, this,
            &TFaxEditForm::LabelPages);
    LoadToolbarLayout();
}

TFaxEditForm::~TFaxEditForm()
{
    // No page may reach a window that is going away.
    cancelStartupRead();
    SaveToolbarLayout();
    // FormDestroy: the fax image of a sent fax is of no further use.
    if (FSent && !FDocumentFile.isEmpty())
        QFile::remove(FDocumentFile);
    // Nor is the one of a failed or cancelled attempt once the window goes:
    // it was kept only for the next attempt. Only the file the send command
    // wrote goes, never a document of the user's.
    const QString faxImage = FSendCommand->writtenFaxImage();
    if (!faxImage.isEmpty())
        QFile::remove(faxImage);
}

void TFaxEditForm::LoadToolbarLayout()
{
    // A layout that cannot be read leaves every window at its default place.
    const QString file = m_host.toolbarLayoutFile();
    if (file.isEmpty())
        return;
    const Result<ToolbarLayoutStore> store = ToolbarLayoutStore::load(file);
    if (store.ok())
        FRestoredPlaces = ToolbarLayout::restore(*this, store.value());
}

void TFaxEditForm::SaveToolbarLayout() const
{
    // Errors are ignored: the layout is a convenience, and a window that is
    // going away has no one left to tell.
    const QString file = m_host.toolbarLayoutFile();
    if (file.isEmpty())
        return;
    Result<ToolbarLayoutStore> store = ToolbarLayoutStore::load(file);
    ToolbarLayoutStore layout = store.ok() ? std::move(store).value() : ToolbarLayoutStore();
    ToolbarLayout::save(*this, layout);
    layout.save(file);
}

void TFaxEditForm::setBuiltInTexts()
{
    setWindowTitle(QStringLiteral("Quillon"));
    m_actions->retranslate();
    m_chrome->setBuiltInTexts();
}

TIni& TFaxEditForm::Settings()
{
    return m_host.Settings();
}

void TFaxEditForm::SaveSettings()
{
    m_host.SaveSettings();
}

ThumbnailList* TFaxEditForm::imvDoc() const
{
    return m_chrome->imvDoc;
}

ThumbnailList* TFaxEditForm::imvLayers() const
{
    return m_chrome->imvLayers;
}

ThumbnailList* TFaxEditForm::imvStamps() const
{
    return m_chrome->imvStamps;
}

PageView* TFaxEditForm::ImageEnView1() const
{
    return m_chrome->ImageEnView1;
}

FaxNumberBox* TFaxEditForm::cbFaxNumber() const
{
    return m_chrome->cbFaxNumber;
}

QCheckBox* TFaxEditForm::cbPrintCopy() const
{
    return m_chrome->cbPrintCopy;
}

QAction* TFaxEditForm::action(const QString& name) const
{
    return m_actions->action(name);
}

void TFaxEditForm::setSaveDialog(SaveDialog dialog)
{
    FSaveDialog = std::move(dialog);
}

void TFaxEditForm::setSaveFileNameChooser(FileNameChooser chooser)
{
    FSaveDialog = [chooser = std::move(chooser)](QWidget* parent, const QString&) {
        return chooser ? chooser(parent) : QString();
    };
}

void TFaxEditForm::setOpenDialog(OpenDialog dialog)
{
    FOpenDialog = std::move(dialog);
}

QString TFaxEditForm::saveDialogFolder() const
{
    if (!FOpenedWith.isEmpty() && !DocumentIntake::IsTakeOverFolder(FOpenedWith)) {
        const QFileInfo folder(QFileInfo(FOpenedWith).absolutePath());
        if (folder.isDir())
            return folder.absoluteFilePath();
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void TFaxEditForm::connectActions()
{
    connect(action(QStringLiteral("acFileExit")), &QAction::triggered, this, &QWidget::close);
    connect(action(QStringLiteral("acFileOpen")), &QAction::triggered, this,
            &TFaxEditForm::acFileOpenExecute);
    connect(action(QStringLiteral("acFileSave")), &QAction::triggered, this,
            &TFaxEditForm::acFileSaveExecute);
    connect(action(QStringLiteral("acOperApply")), &QAction::triggered, this,
            &TFaxEditForm::acOperApplyExecute);
    connect(action(QStringLiteral("acSendFax")), &QAction::triggered, this,
            &TFaxEditForm::acSendFaxExecute);
    connect(action(QStringLiteral("acPrint")), &QAction::triggered, this,
            &TFaxEditForm::acPrintExecute);
    connect(action(QStringLiteral("acOptions")), &QAction::triggered, this,
            &TFaxEditForm::acOptionsExecute);
    connect(action(QStringLiteral("acViewBestQuality")), &QAction::toggled, this,
            &TFaxEditForm::acViewBestQualityExecute);
    connect(action(QStringLiteral("acViewAlphaChannel")), &QAction::toggled, this,
            &TFaxEditForm::acViewAlphaChannelExecute);
    connect(action(QStringLiteral("acViewShowAsFax")), &QAction::toggled, this,
            &TFaxEditForm::acViewShowAsFaxExecute);
    connect(m_chrome->TBItem39, &QAction::triggered, this, &TFaxEditForm::TBItem39Click);
}

void TFaxEditForm::connectControls()
{
    connect(m_chrome->imvDoc, &ThumbnailList::imageSelected, this,
            &TFaxEditForm::imvDocImageSelect);
    connect(m_chrome->layerMenu, &QMenu::aboutToShow, this, &TFaxEditForm::TBPopupMenu1Popup);
    connect(m_chrome->cbPrintCopy, &QCheckBox::toggled, this, &TFaxEditForm::cbPrintCopyClick);
    connect(m_chrome->TrackBar2, &QSlider::valueChanged, this, &TFaxEditForm::TrackBar2Change);
    connect(m_chrome->ImageEnView1, &PageView::zoomChanged, this, &TFaxEditForm::ImageEnView1Zoom);
    connectLayerControls();
    connectObjectControls();
    connectClipboardActions();
    connectStamps();
}

// --- Document lifecycle -----------------------------------------------------

void TFaxEditForm::OpenDocument(const QString& path)
{
    FOpenedWith = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (!path.isEmpty()) {
        FIntake = DocumentIntake::TakeOver(path);
        m_chrome->cbFaxNumber->setEditText(FIntake.faxNumberText);
        FDocumentFile = FIntake.documentFile;
    } else {
        FDocumentFile.clear();
        FIntake = DocumentIntake::NewDocument();
        FPages->append(DocumentIntake::BlankPage());
        FDocumentFile =
            FIntake.documentFile.isEmpty() ? QStringLiteral("_new_.tif") : FIntake.documentFile;
    }

    // Each editor is a top-level window with its own task-bar entry; it comes
    // to the front and asks for the user's attention.
    show();
    raise();
    activateWindow();
    QApplication::alert(this);
}

void TFaxEditForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TFaxEditForm::FormShow()
{
    // The history is offered as it stands each time the window appears.
    m_chrome->cbFaxNumber->setHistory(Settings().LastFaxNumbers);
    if (FShownOnce)
        return;
    FShownOnce = true;

    m_chrome->pcSelLayer->setCurrentIndex(0);
    m_chrome->cbFaxNumber->setToolTip(m_chrome->lbFaxNumber->toolTip());
    FObjectStyleLock = false;
    fillDrawingDefaults();
    // New objects start from the saved drawing style. The layer controls
    // ("Visible", "Transparency") still show their start values here.
    applyStyleControls(false);
    {
        const QSignalBlocker quiet(m_chrome->cbPrintCopy);
        m_chrome->cbPrintCopy->setChecked(Settings().MakeCopyToPrinter);
    }
    Timer1.start();
}

void TFaxEditForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFaxEditForm::FormActivate()
{
    if (!FActivatedOnce && !FStartupLoadDone && FPages->isEmpty()) {
        // Until the start-up load the view shows nothing but its grey.
        m_chrome->ImageEnView1->setLayers(LayerStack());
    }
    FActivatedOnce = true;
    // Resizing keeps proportions again after every activation, whatever the
    // "Aspect Ratio" check mark shows.
    m_chrome->ImageEnView1->setKeepAspectRatio(true);
    // Back from another editor window, the mouse moves and resizes layers
    // again; the tool buttons are set to show it rather than keep a tool
    // that is no longer in force.
    m_chrome->ImageEnView1->setTool(std::make_unique<LayerSelectTool>());
    UpdateToolChecks();
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::Timer1Timer()
{
    // The load waits until the window is really on screen; it runs once.
    if (!isVisible())
        return;
    Timer1.stop();
    showMaximized();
    m_chrome->applyDefaultDockSizes();
    ToolbarLayout::applySizes(*this, FRestoredPlaces);
    // Let the maximised window lay out, so that the page is fitted into the
    // view's final size.
    QCoreApplication::processEvents();
    loadStartupDocument();
}

void TFaxEditForm::fitPageIntoView()
{
    const int fitted = static_cast<int>(m_chrome->ImageEnView1->fitZoom());
    // The track bar limits the zoom to its range and applies it to the view;
    // set the view too in case the position did not change.
    m_chrome->TrackBar2->setValue(fitted);
    m_chrome->ImageEnView1->setZoom(m_chrome->TrackBar2->value());
}

void TFaxEditForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TFaxEditForm::FormClose()
{
    // Closing asks nothing: unsent work is dropped, and a document still
    // being read is read no further. The drawing defaults go back into the
    // settings, to be written with the next save of the file.
    cancelStartupRead();
    storeDrawingDefaults();
}

void TFaxEditForm::fillDrawingDefaults()
{
    const TIni& settings = Settings();
    m_chrome->Panel3->setColor(FromColorRef(settings.PenColor));
    m_chrome->Panel4->setColor(FromColorRef(settings.BrushColor));
    m_chrome->ComboBox4->setCurrentIndex(settings.PenStyle);
    m_chrome->ComboBox5->setCurrentIndex(settings.BrushStyle);
    FFont.family = settings.FontName;
    // 0 is a size too: texts that fill their boxes ("Stretch").
    if (settings.FontSize >= 0)
        FFont.size = settings.FontSize;
    // The pen width is kept like the rest of the drawing style; a width that
    // draws nothing never starts a window.
    m_chrome->Edit2->setValue(std::max(1, settings.PenWidth));
    m_chrome->ComboBox7->setCurrentIndex(0); // LeftJustify
    for (QCheckBox* flag : {m_chrome->CheckBox8, m_chrome->CheckBox2, m_chrome->CheckBox7})
        flag->setChecked(true);
}

void TFaxEditForm::storeDrawingDefaults()
{
    TIni& settings = Settings();
    settings.FontName = FFont.family;
    settings.FontSize = FFont.size;
    settings.PenWidth = m_chrome->Edit2->value();
    settings.PenColor = ToColorRef(m_chrome->Panel3->color());
    settings.BrushColor = ToColorRef(m_chrome->Panel4->color());
    settings.PenStyle = m_chrome->ComboBox4->currentIndex();
    settings.BrushStyle = m_chrome->ComboBox5->currentIndex();
}

// --- Language -------------------------------------------------------------------

void TFaxEditForm::fillLanguageMenu()
{
    QMenu& menu = *m_chrome->TBSubmenuItem4;
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    const LanguageManager& languages = LanguageManager::instance();
    for (int i = 0; i < languages.languageCount(); ++i) {
        QAction* item = menu.addAction(languages.languageName(i));
        item->setData(languages.languageId(i));
        item->setCheckable(true);
        item->setChecked(languages.languageId(i) == Settings().LanguageID);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { languageItemClick(item); });
    }
    connect(&menu, &QMenu::aboutToShow, this, &TFaxEditForm::TBSubmenuItem4Popup);
}

void TFaxEditForm::languageItemClick(QAction* item)
{
    const int languageId = item->data().toInt();
    if (languageId == 0)
        return;
    LanguageManager& languages = LanguageManager::instance();
    const Status switched = languages.setCurrentLanguage(languageId);
    if (!switched.ok())
        m_host.prompter().showError(switched.text());
    if (Settings().LanguageID != languages.currentLanguage()) {
        Settings().LanguageID = languages.currentLanguage();
        SaveSettings();
    }
    item->setChecked(true);
}

void TFaxEditForm::TBSubmenuItem4Popup()
{
    for (QAction* item : m_chrome->TBSubmenuItem4->actions())
        item->setChecked(item->data().toInt() == Settings().LanguageID);
}

// --- Pages --------------------------------------------------------------------

void TFaxEditForm::imvDocImageSelect(int index)
{
    if (index == FCurrentPage || FPages->isEmpty())
        return;
    if (FCurrentPage != -1 && !ApplyPageChanges(FCurrentPage)) {
        // Cancelled: the old page stays open with its edits, and selected.
        m_chrome->imvDoc->selectRow(FCurrentPage);
        return;
    }
    FCurrentPage = index;
    LoadPage(index);
}

bool TFaxEditForm::ApplyPageChanges(int index)
{
    PageView& view = *m_chrome->ImageEnView1;
    if (!view.layers().hasChanges())
        return true;
    const Prompter::Answer answer = m_host.prompter().ask(
        Prompter::Icon::Question, Prompter::Buttons::YesNoCancel, LangConst("SApplyMessage"));
    if (answer == Prompter::Answer::Cancel)
        return false;
    if (answer == Prompter::Answer::Yes && FPages->isValidIndex(index)) {
        // The page keeps its own pixel format (a 1-bit page stays 1-bit),
        // whichever thumbnail the user has just clicked.
        const Page flattened = view.layers().toPage(FPages->page(index).parameters());
        FPages->replaceImage(index, flattened.image());
    }
    return true;
}

void TFaxEditForm::LoadPage(int index)
{
    PageView& view = *m_chrome->ImageEnView1;
    LayerStack& layers = view.layers();
    layers.setCurrentLayer(0);
    layers.removeUpperLayers();
    layers.clearObjects();
    if (FPages->isValidIndex(index) && m_chrome->imvDoc->currentRow() >= 0) {
        const Page& page = FPages->page(index);
        view.setResolution(page.parameters().dpiX, page.parameters().dpiY);
        // A fresh stack: the page as the only layer, no objects. Annotations
        // stored with the page become objects once objects can be read.
        layers = LayerStack::fromPage(page);
    }
    layers.setChangedMark(false);
    view.refresh();
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::LabelPages()
{
    LabelPagesFrom(0);
}

void TFaxEditForm::LabelPagesFrom(int first)
{
    const QString pageWord = LangConst("SPage");
    for (int i = std::max(0, first); i < FPages->count(); ++i)
        FPageThumbnails->setCaption(i, PageCaption(i, pageWord));
}

void TFaxEditForm::AppendPages(const std::vector<Page>& pages)
{
    if (documentReading()) {
        // Added now they would land between the pages still to come.
        FPagesAfterLoad.insert(FPagesAfterLoad.end(), pages.begin(), pages.end());
        return;
    }
    FPages->append(pages);
    LabelPages();
}

// --- Commands -----------------------------------------------------------------

void TFaxEditForm::acOperApplyExecute()
{
    if (FPages->isEmpty())
        return;
    if (ApplyPageChanges(FCurrentPage))
        LoadPage(FCurrentPage);
}

void TFaxEditForm::acFileOpenExecute()
{
    const QString path = FOpenDialog ? FOpenDialog(this, documentOpenFilter()) : QString();
    if (path.isEmpty())
        return;

    // The chosen file is read before anything of the open document goes, so
    // that a file that cannot be read costs nothing. It is the user's file:
    // it is neither moved nor deleted.
    Result<std::vector<Page>> read = DocumentReaders::read(path);
    if (read.ok() && read.value().empty()) {
        read =
            Status::failure(QCoreApplication::translate("TFaxEditForm", "\"%1\" contains no pages.")
                                .arg(QDir::toNativeSeparators(path)));
    }
    if (!read.ok()) {
        m_host.prompter().showError(read.status().text());
        return;
    }
    // The whole document is replaced; the question is the user's last
    // chance to keep the edits of the open page.
    if (FCurrentPage != -1 && !ApplyPageChanges(FCurrentPage))
        return;

    // The working file and the number box stay: a later send still writes
    // its fax image under the name of the document the window started with.
    FPages->reset(std::move(read).value());
    FCurrentPage = -1;
    m_chrome->imvDoc->selectRow(0);
    imvDocImageSelect(0);
    LabelPages();
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::acFileSaveExecute()
{
    if (FPages->isEmpty())
        return;
    if (!ApplyPageChanges(FCurrentPage))
        return;
    const QString chosen = FSaveDialog ? FSaveDialog(this, saveDialogFolder()) : QString();
    if (!chosen.isEmpty()) {
        const QString fileName = withDefaultExtension(chosen);
        // The document itself keeps its pages as they are; the fax settings
        // shape only what is written.
        const Status written = WriteFaxImage(FPages->pages(), fileName,
                                             {Settings().ChangeOutputDPI, Settings().OutputDPI,
                                              static_cast<FaxGeometry>(Settings().FaxGeometry)});
        if (!written.ok())
            m_host.prompter().showError(written.text());
        // Saved over the fax image of an earlier attempt, the file is now
        // the user's document and must outlive the window.
        if (SameFile(fileName, FSendCommand->writtenFaxImage()))
            FSendCommand->forgetFaxImage();
    }
    // Also after a cancelled dialog: edits dropped at the question go now.
    LoadPage(FCurrentPage);
}

void TFaxEditForm::acSendFaxExecute()
{
    FSendCommand->acSendFaxExecute();
}

void TFaxEditForm::TBItem39Click()
{
    m_host.ShowAdditionalParameters();
}

// --- SendFaxHost --------------------------------------------------------------

QString TFaxEditForm::faxNumberText() const
{
    return m_chrome->cbFaxNumber->currentText();
}

void TFaxEditForm::focusFaxNumber()
{
    if (m_chrome->cbFaxNumber->isVisible())
        m_chrome->cbFaxNumber->setFocus();
}

int TFaxEditForm::pageCount() const
{
    return FPages->count();
}

bool TFaxEditForm::ApplyPageChanges()
{
    return ApplyPageChanges(FCurrentPage);
}

void TFaxEditForm::hideWindow()
{
    // A maximised window that is shown again is mapped at its normal size
    // first and maximised by the window manager afterwards. The docks share
    // the growth and the shrinking that follows unevenly, so without help
    // the side docks would creep a few pixels with every send.
    FLayoutBeforeHide = saveState();
    FSizeBeforeHide = size();
    hide();
}

void TFaxEditForm::showWindow()
{
    show();
    raise();
    activateWindow();
    restoreLayoutBeforeHide();
}

void TFaxEditForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    restoreLayoutBeforeHide();
}

void TFaxEditForm::restoreLayoutBeforeHide()
{
    if (FLayoutBeforeHide.isEmpty() || !isVisible() || size() != FSizeBeforeHide)
        return;
    restoreState(FLayoutBeforeHide);
    FLayoutBeforeHide.clear();
}

void TFaxEditForm::closeWindow()
{
    close();
}

Prompter& TFaxEditForm::prompter()
{
    return m_host.prompter();
}

AdditionalParameters TFaxEditForm::additionalParameters() const
{
    return m_host.additionalParameters();
}

void TFaxEditForm::acOptionsExecute()
{
    m_host.ShowOptions();
    // The options may have changed what the fax carries.
    if (m_chrome->ImageEnView1->hasPageLook())
        m_chrome->ImageEnView1->refresh();
}

void TFaxEditForm::acViewBestQualityExecute(bool checked)
{
    m_chrome->ImageEnView1->setBestQuality(checked);
}

void TFaxEditForm::acViewAlphaChannelExecute(bool checked)
{
    m_chrome->ImageEnView1->setAlphaChannel(checked);
}

void TFaxEditForm::acViewShowAsFaxExecute(bool checked)
{
    const auto options = [this] {
        return FaxImageOptions{Settings().ChangeOutputDPI, Settings().OutputDPI,
                               static_cast<FaxGeometry>(Settings().FaxGeometry)};
    };
    m_chrome->ImageEnView1->setPageLook(checked ? FaxLook(options) : PageView::PageLook());
}

void TFaxEditForm::cbPrintCopyClick(bool checked)
{
    Settings().MakeCopyToPrinter = checked;
}

void TFaxEditForm::TrackBar2Change(int position)
{
    if (!FZoomFollowing)
        m_chrome->ImageEnView1->setZoom(position);
}

void TFaxEditForm::ImageEnView1Zoom(double percent)
{
    // The track bar follows the view without zooming it back; the flag is
    // cleared however this ends.
    const QScopedValueRollback<bool> following(FZoomFollowing, true);
    const double limited = std::clamp(percent, double(EditorWindowChrome::kZoomMin),
                                      double(EditorWindowChrome::kZoomMax));
    m_chrome->TrackBar2->setValue(static_cast<int>(limited));
}
