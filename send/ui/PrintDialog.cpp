/*
 * Shows Qt's print preview for `printer` and repaints through `paint` whenever the preview asks;
 * returns true only when the dialog ends accepted.
 */
#include "send/ui/PrintDialog.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

bool PreviewPrintDialog::exec(QPrinter& printer, const PagePainter& paint, const QString& caption,
                              QWidget* parent)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreviewDialog"));
    dialog.setWindowTitle(caption);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* device) { paint(device); });
    return dialog.exec() == QDialog::Accepted;
}
