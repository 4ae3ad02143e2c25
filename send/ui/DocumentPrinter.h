#pragma once

#include "page/core/Page.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <vector>

class PrintDialog;
class PrinterService;
class Prompter;
class QPrinter;
class QWidget;

// Prints a document's pages as one job through the print dialog, on the
// process's current printer; a printer the user picks in the dialog becomes
// the current one, so the settings remember it. Without any printer it says
// so instead of opening a dialog that could print nowhere.
class DocumentPrinter
{
    Q_DECLARE_TR_FUNCTIONS(DocumentPrinter)

public:
    // printers may be null: the system's printers are asked directly then.
    DocumentPrinter(PrinterService* printers, Prompter& prompter);
    ~DocumentPrinter();

    DocumentPrinter(const DocumentPrinter&) = delete;
    DocumentPrinter& operator=(const DocumentPrinter&) = delete;

    // Replaces the preview dialog (tests answer it without a screen).
    void setDialog(std::unique_ptr<PrintDialog> dialog);
    // Replaces the printers the dialog starts on (tests list their own).
    void setPrinters(PrinterService* printers);

    // True when the user printed. The pages must stay unchanged until it
    // returns (the caller passes a copy of the document's list).
    bool print(const std::vector<Page>& pages, const QString& jobTitle, const QString& caption,
               QWidget* parent);

    // Paints each page on a sheet of its own at its physical size, centred.
    static void paintPages(QPrinter& printer, const std::vector<Page>& pages);

    // What the user is told when no printer is installed.
    static QString noPrinterText();

private:
    QString startPrinterName() const;

    std::unique_ptr<PrinterService> m_ownPrinters;
    PrinterService* m_printers = nullptr;
    Prompter& m_prompter;
    std::unique_ptr<PrintDialog> m_dialog;
};
