#pragma once

#include "document/core/DocumentIntake.h"
#include "editor/core/Layer.h"
#include "editor/core/PageObject.h"
#include "editor/core/ToolbarLayoutStore.h"
#include "page/core/Page.h"
#include "send/ui/SendFaxHost.h"

#include <QFont>
#include <QMainWindow>
#include <QMap>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackgroundPageReader;
class ColorSwatch;
class DocumentPrinter;
class EditorActions;
class EditorHost;
class EditorWindowChrome;
class FaxNumberBox;
class PageList;
class PageThumbnailModel;
class PageView;
class QAction;
class QCheckBox;
class QMimeData;
class QStandardItemModel;
class SendFaxCommand;
class TIni;
class ThumbnailList;

// The editor window: one fax document, its pages as thumbnails, the open page
// in the layered page view, the fax number box and every command of the
// editor. Each document has a window of its own; the window deletes itself
// when closed. The send command works on the window through SendFaxHost.
class TFaxEditForm : public QMainWindow, public SendFaxHost
{
    Q_OBJECT

public:
    // Asks for the name to save the document under, starting in startFolder;
    // empty for cancel.
    using SaveDialog = std::function<QString(QWidget* parent, const QString& startFolder)>;
    // Asks for the document file to open, offering nameFilter; empty for
    // cancel. A dialog with a preview can take the plain dialog's place.
    using OpenDialog = std::function<QString(QWidget* parent, const QString& nameFilter)>;
    // The same without the folder, for callers that do not care where it starts.
    using FileNameChooser = std::function<QString(QWidget* parent)>;
    // Asks for a picture to open (with a preview); empty for cancel.
    using PictureChooser = std::function<QString(QWidget* parent)>;
    // Asks how far to rotate a picture, clockwise in degrees; none for cancel.
    using RotationChooser = std::function<std::optional<double>(QWidget* parent, const QImage&)>;
    // Reads the document the window was opened with, handing its pages over
    // one by one; runs on a thread of its own.
    using DocumentReading =
        std::function<Status(const IntakeDocument& document, const PageReceiver& receive)>;

    explicit TFaxEditForm(EditorHost& host, QWidget* parent = nullptr);
    ~TFaxEditForm() override;

    // Takes the document over (an empty path starts an empty document) and
    // shows the window; the pages are read by the start-up load once the
    // window is on screen.
    void OpenDocument(const QString& path);

    TIni& Settings() override;
    void SaveSettings() override;

    // The document and the page open in the view.
    PageList& pages() override { return *FPages; }
    const PageList& pages() const { return *FPages; }
    int currentPage() const { return FCurrentPage; }
    // The working file, later the fax image the send command writes.
    QString documentFile() const override { return FDocumentFile; }
    void setDocumentFile(const QString& path) override { FDocumentFile = path; }
    bool sent() const { return FSent; }
    // Marks the fax as handed over: the file named by documentFile() is then
    // deleted when the window goes.
    void setSent(bool sent) override { FSent = sent; }

    // SendFaxHost: what the send command reads and does through the window.
    QString faxNumberText() const override;
    void focusFaxNumber() override;
    int pageCount() const override;
    bool ApplyPageChanges() override;
    void hideWindow() override;
    void showWindow() override;
    void closeWindow() override;
    Prompter& prompter() override;
    AdditionalParameters additionalParameters() const override;
    bool printCopyWanted() const override;
    void printCopy() override;
    SendFaxCommand& sendCommand() { return *FSendCommand; }
    // The start-up load has run (successfully or not): every page is in the
    // list, or the failure has been reported.
    bool startupLoadDone() const { return FStartupLoadDone; }
    // The start-up document is still being read: page 1 may be on screen,
    // the commands that act on the whole document wait.
    bool documentReading() const;

    // Components the other parts of the editor and the send command use.
    ThumbnailList* imvDoc() const;
    ThumbnailList* imvLayers() const;
    ThumbnailList* imvStamps() const;
    PageView* ImageEnView1() const;
    FaxNumberBox* cbFaxNumber() const;
    QCheckBox* cbPrintCopy() const;
    QAction* action(const QString& name) const;
    PageThumbnailModel& pageThumbnails() { return *FPageThumbnails; }
    // Prints for the Print command and the print copy; tests give it their
    // own dialog and printers.
    DocumentPrinter& documentPrinter() { return *FPrinter; }

    // Page handling.
    // Runs when the user chooses the thumbnail of page index.
    void imvDocImageSelect(int index);
    // Commits the view into page index after asking; false when cancelled.
    bool ApplyPageChanges(int index);
    using SendFaxHost::ApplyPageChanges;
    // Replaces the view's content with page index.
    void LoadPage(int index);
    // Captions every page thumbnail "Page 1", "Page 2", ...
    void LabelPages();
    // Appends pages from elsewhere (a document taken in later) and captions
    // them like the document's own.
    void AppendPages(const std::vector<Page>& pages);

    // Replaces the save dialog (tests choose the name themselves).
    void setSaveDialog(SaveDialog dialog);
    void setSaveFileNameChooser(FileNameChooser chooser);
    // Replaces the open-picture dialog of Load Layer.
    void setPictureChooser(PictureChooser chooser);
    // Replaces the Rotate Layer dialog.
    void setRotationChooser(RotationChooser chooser);
    // Replaces how the start-up document is read (tests give a reader that
    // hands pages over when they say so); none gives the ordinary reading.
    // Takes effect before the load starts.
    void setDocumentReading(DocumentReading reading);

    // Layers: the layer list and property tabs follow the view.
    void UpdateLayerPanel();
    void UpdateLayerList();
    // Layer mode: "Select Layers" is the tool in force.
    bool inLayerMode() const;
    // The layer a thumbnail of the layer list stands for, and back (-1 when
    // none): layers of 1 pixel or less have no thumbnail.
    int layerOfRow(int row) const;
    int rowOfLayer(int layer) const;
    void setOpenDialog(OpenDialog dialog);
    // Where the save dialog starts: the folder of the document the window
    // was opened with, unless that was one of our own (printed) files or is
    // gone; then the user's documents folder.
    QString saveDialogFolder() const;

    // Objects (TFaxEditFormObjects.cpp): the tool buttons show the view's
    // tool; the style controls go to the new-object defaults and the
    // selected objects, and show the style of the selection.
    void UpdateToolChecks();
    void ComboBox4Change();
    void ImageEnView1SelectObject();
    void ImageEnView1NewObject(int index);

    // Clipboard, undo and delete (TFaxEditFormClipboard.cpp): each command
    // acts on what has the focus and on the tool in force.
    void acOperUndoExecute();
    void acOperCopyExecute();
    void acOperCutExecute();
    void acOperPasteExecute();
    void acOperSelectAllExecute();
    void acOperDelExecute();
    // Adds the picture as a new half-transparent layer at the page's top
    // left and switches to Select Layers.
    void PasteAsNewLayer(const QImage& image);

    // Stamps (TFaxEditFormStamps.cpp).
    // Asks for a stamp name; none for cancel.
    using TextQuery = std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                                           const QString& prompt)>;
    QString stampsDir() const { return FStampsDir; }
    void LoadStampList();
    bool CopyStampFile(const QString& source, const QString& target);
    void setStampNameQuery(TextQuery query);
    void setStampFileChooser(PictureChooser chooser);

signals:
    // The start-up load has finished: the pages are in the list, or the
    // failure has been reported.
    void startupLoadFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sets every built-in text of the window, in one place; the window's
    // language controller then shows the language in force over them.
    void setBuiltInTexts();
    void connectActions();
    void connectControls();
    void FormShow();
    void FormActivate();
    void FormClose();
    void Timer1Timer();
    // The start-up load (TFaxEditFormLoad.cpp): the document is read on a
    // thread of its own; page 1 is shown as soon as it is read and the others
    // follow in the page list.
    void loadStartupDocument();
    void startupPagesRead(const std::vector<Page>& pages);
    void startupReadFinished(const Status& status);
    void showFirstStartupPage();
    // Drops what was read of a document that then failed.
    void dropPartialDocument();
    void finishStartupLoad();
    void showReadingProgress();
    // The commands that act on the whole document, off while it is read.
    void enableDocumentCommands(bool enabled);
    void cancelStartupRead();
    // Captions the page thumbnails from index first on.
    void LabelPagesFrom(int first);
    void fitPageIntoView();
    void restoreLayoutBeforeHide();
    void LoadToolbarLayout();
    void SaveToolbarLayout() const;
    void fillDrawingDefaults();
    void storeDrawingDefaults();

    // The "Language" submenu: one radio item per language offered.
    void fillLanguageMenu();
    void languageItemClick(QAction* item);
    void TBSubmenuItem4Popup();

    void acOperApplyExecute();
    void acFileOpenExecute();
    void acFileSaveExecute();
    void acSendFaxExecute();
    void acPrintExecute();
    void acOptionsExecute();
    void TBItem39Click();
    void acViewBestQualityExecute(bool checked);
    void acViewAlphaChannelExecute(bool checked);
    void acViewShowAsFaxExecute(bool checked);
    void cbPrintCopyClick(bool checked);
    void TrackBar2Change(int position);
    void ImageEnView1Zoom(double percent);

    // Layers (TFaxEditFormLayers.cpp).
    void connectLayerControls();
    void TBPopupMenu1Popup();
    void imvLayersImageSelect(int row);
    void ImageEnView1LayerNotify(int index, int event);
    void acLayerAddExecute();
    void acLayerInsExecute();
    void acLayerMergeExecute();
    void acLayerUpExecute();
    void acLayerDownExecute();
    void acLayerRotateExecute();
    void acLayersLoadExecute();
    void acViewShowLayersBoxExecute(bool checked);
    void acViewAspectRatioExecute(bool checked);
    // A new layer with the default properties and a blank picture the size of
    // the current layer's.
    Layer newLayer() const;
    // The current layer and a move of it one place up or down the list.
    void moveCurrentLayer(int step);
    // The property tab handlers.
    void CheckBox1Click(bool checked);
    void LayerFlagClick(bool Layer::*flag, bool checked);
    void CheckBox10Click(bool checked);
    void TrackBar1Change(int position);
    void TrackBar3Change(int position);
    // Changes the current layer from a property control and redraws the view.
    void ChangeCurrentLayer(const std::function<void(Layer&)>& change);
    void ComboBox2Change(int index);
    void ComboBox1Change(int index);
    void ComboBox3Change(int index);

    // Objects (TFaxEditFormObjects.cpp).
    void connectObjectControls();
    // Writes the style controls into the new-object defaults and, when
    // asked, into every selected object.
    void applyStyleControls(bool toSelection);
    void acSelObjectsExecute(QAction* sender);
    void acFontSelExecute();
    void acFontStretchExecute();
    void Panel3Click();
    void Panel4Click();
    // Offers the colour dialog on a swatch's colour, then applies the style
    // whatever the answer.
    void chooseSwatchColor(ColorSwatch* swatch);

    // Clipboard and stamps.
    void connectClipboardActions();
    void deleteSelectedPages();
    void CreateStampsDir();
    void connectStamps();
    void acLayersSaveAsStampExecute();
    void acFileAddStampsExecute();
    bool ImageEnView1DragOver(const QMimeData* data) const;
    void ImageEnView1DragDrop(const QPoint& viewPoint, const QStringList& captions);

    EditorHost& m_host;
    std::unique_ptr<PageList> FPages;
    EditorActions* m_actions = nullptr;            // child of the window
    EditorWindowChrome* m_chrome = nullptr;        // child of the window
    PageThumbnailModel* FPageThumbnails = nullptr; // child of the window
    QStandardItemModel* FLayerThumbnails = nullptr;
    QStandardItemModel* FStampThumbnails = nullptr;
    SendFaxCommand* FSendCommand = nullptr; // child of the window
    std::unique_ptr<DocumentPrinter> FPrinter;
    QTimer Timer1;
    PictureChooser FPictureChooser;
    RotationChooser FRotationChooser;
    // The layer each thumbnail of the layer list stands for.
    std::vector<int> FLayerOfRow;
    // Set while UpdateLayerPanel fills the property tabs.
    bool FLayerPanelLock = false;
    SaveDialog FSaveDialog;
    OpenDialog FOpenDialog;
    // The document the window was opened with; empty for a new document.
    QString FOpenedWith;

    IntakeDocument FIntake;
    int FCurrentPage = 0;
    QString FDocumentFile;
    bool FSent = false;
    bool FSavedAspectRatio = true;
    bool FObjectStyleLock = false;
    // The font dialog's font and colour: what new texts get, and what the
    // style gives texts.
    TextFont FFont;
    // The stamps folder, with a trailing separator; empty when stamps are
    // not kept.
    QString FStampsDir;
    TextQuery FStampNameQuery;
    PictureChooser FStampFileChooser;
    // Set while the zoom track bar follows the view's own zooming.
    bool FZoomFollowing = false;
    bool FShownOnce = false;
    bool FActivatedOnce = false;
    bool FStartupLoadDone = false;
    DocumentReading FDocumentReading;
    BackgroundPageReader* FStartupReader = nullptr; // child of the window
    // Pages from elsewhere that came while the document was read; they go
    // after its last page.
    std::vector<Page> FPagesAfterLoad;
    // The docks and toolbars as they were when the window was hidden, kept
    // until the window is back at the size it had then.
    QByteArray FLayoutBeforeHide;
    // The places the stored toolbar layout gave; their sizes are applied once
    // the window has its size.
    QMap<QString, DockablePlace> FRestoredPlaces;
    QSize FSizeBeforeHide;
};
