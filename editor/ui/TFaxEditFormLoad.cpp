// The start-up load of the editor window: the document it was opened with is
// read on a thread of its own, page 1 is on screen as soon as it is read, and
// the other pages join the page list as they come.
#include "editor/ui/TFaxEditForm.h"

#include "document/core/BackgroundPageReader.h"
#include "editor/core/LayerStack.h"
#include "editor/ui/EditorHost.h"
#include "editor/ui/EditorWindowChrome.h"
#include "editor/ui/PageView.h"
#include "editor/ui/ThumbnailList.h"
#include "foundation/core/Prompter.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/MessageFormat.h"
#include "page/core/PageList.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

namespace {
// What would act on a document of which only the first pages are there, or
// change the page list under the pages still coming: the send, the print,
// the save, and opening a document in place of this one.
const char* const kDocumentCommands[] = {"acFileOpen", "acFileSave", "acPrint", "acSendFax"};
} // namespace

void TFaxEditForm::setDocumentReading(DocumentReading reading)
{
    FDocumentReading =
        reading ? std::move(reading) : DocumentReading(DocumentIntake::ReadDocumentEach);
}

bool TFaxEditForm::documentReading() const
{
    return FStartupReader && FStartupReader->isReading();
}

void TFaxEditForm::loadStartupDocument()
{
    if (FIntake.isNew || FIntake.readFrom.isEmpty()) {
        // The blank page of a new document is already in the list.
        m_chrome->imvDoc->selectRow(0);
        LoadPage(m_chrome->imvDoc->currentRow());
        finishStartupLoad();
        return;
    }

    FStartupReader = new BackgroundPageReader(this);
    connect(FStartupReader, &BackgroundPageReader::pagesRead, this,
            &TFaxEditForm::startupPagesRead);
    connect(FStartupReader, &BackgroundPageReader::finished, this,
            &TFaxEditForm::startupReadFinished);
    // No page is open until page 1 has been read.
    FCurrentPage = -1;
    enableDocumentCommands(false);
    // The reading thread gets copies: it must not touch the window.
    FStartupReader->start([reading = FDocumentReading, document = FIntake](
                              const PageReceiver& receive) { return reading(document, receive); });
    showReadingProgress();
}

void TFaxEditForm::startupPagesRead(const std::vector<Page>& pages)
{
    const int first = FPages->count();
    FPages->append(pages);
    LabelPagesFrom(first);
    if (first == 0)
        showFirstStartupPage();
    showReadingProgress();
}

void TFaxEditForm::showFirstStartupPage()
{
    FCurrentPage = -1;
    m_chrome->imvDoc->selectRow(0);
    imvDocImageSelect(0);
    fitPageIntoView();
    FCurrentPage = 0;
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::startupReadFinished(const Status& status)
{
    m_chrome->sbMainPanel0->clear();
    if (!status.ok()) {
        // Nothing of a document that could not be read is shown; the file
        // stays where it is.
        dropPartialDocument();
        m_host.prompter().showError(status.text());
    }
    finishStartupLoad();
}

void TFaxEditForm::dropPartialDocument()
{
    FPages->clear();
    // No page is open, so pages added to this window later load when chosen.
    FCurrentPage = -1;
    m_chrome->ImageEnView1->setLayers(LayerStack());
    UpdateLayerPanel();
    UpdateLayerList();
}

void TFaxEditForm::finishStartupLoad()
{
    enableDocumentCommands(true);
    if (!FPagesAfterLoad.empty()) {
        const int first = FPages->count();
        FPages->append(std::move(FPagesAfterLoad));
        FPagesAfterLoad.clear();
        LabelPagesFrom(first);
    }
    FStartupLoadDone = true;
    emit startupLoadFinished();
}

void TFaxEditForm::showReadingProgress()
{
    m_chrome->sbMainPanel0->setText(
        MessageFormat::Format(LangConst(QStringLiteral("SReadingPage")),
                              {FPages->count() + 1, QFileInfo(FOpenedWith).fileName()}));
}

void TFaxEditForm::enableDocumentCommands(bool enabled)
{
    for (const char* name : kDocumentCommands)
        action(QString::fromLatin1(name))->setEnabled(enabled);
}

void TFaxEditForm::cancelStartupRead()
{
    if (FStartupReader)
        FStartupReader->cancel();
}
