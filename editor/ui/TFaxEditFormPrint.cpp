// The editor's Print command and the paper copy of a sent fax.
#include "editor/ui/TFaxEditForm.h"

#include "page/core/PageList.h"
#include "send/core/PrintLayout.h"
#include "send/ui/DocumentPrinter.h"

#include <QAction>
#include <QCheckBox>

namespace {
// The dialog's caption is the command's caption without its Alt key mark.
QString WithoutMnemonic(QString caption)
{
    const QChar placeholder(0xFFFF);
    return caption.replace(QLatin1String("&&"), placeholder)
        .remove(QLatin1Char('&'))
        .replace(placeholder, QLatin1Char('&'));
}
} // namespace

void TFaxEditForm::acPrintExecute()
{
    if (FPages->isEmpty())
        return;
    // A shown window prints what the user sees, so the open page's edits are
    // committed or dropped first. The copy after a send runs hidden: the
    // send has committed them already.
    if (isVisible() && !ApplyPageChanges(FCurrentPage))
        return;
    // A copy: the pages the dialog previews and prints stay as they were.
    const std::vector<Page> pages = FPages->pages();
    FPrinter->print(pages, PrintJobTitle(faxNumberText()),
                    WithoutMnemonic(action(QStringLiteral("acPrint"))->text()), this);
    // Whatever the dialog's outcome, the view shows the stored page again.
    LoadPage(FCurrentPage);
}

bool TFaxEditForm::printCopyWanted() const
{
    return cbPrintCopy()->isChecked();
}

void TFaxEditForm::printCopy()
{
    acPrintExecute();
}
