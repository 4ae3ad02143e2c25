// Printing from the editor window into a real CUPS scheduler: the Print
// command goes through the real printer set-up and page painting, CUPS
// renders the job with the cups-pdf backend, and the test reads back the
// job list and the PDF file that came out.
#include "editor/ui/FaxNumberBox.h"
#include "fax/core/FaxImage.h"
#include "page/core/PageList.h"
#include "platform/ui/QtPrinterService.h"
#include "send/ui/DocumentPrinter.h"
#include "send/ui/PrintDialog.h"
#include "settings/core/TIni.h"
#include "tests/editor/EditorSupportUiTest.h"
#include "tests/send/CupsTestScheduler.h"
#include "tests/send/PrintTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Set as the settings' default printer, so a job appearing on it shows the settings were followed.
const QString kPdfPrinter = QStringLiteral("QuillonPDF");
// Made the server default in SetUp, so a printer chosen by the settings can be told apart from the
// system default.
const QString kOtherPrinter = QStringLiteral("QuillonOther");

// One scheduler for the whole program: the CUPS library reads CUPS_SERVER
// once, at its first use, so it has to be set before any test prints.
class CupsEnvironment : public ::testing::Environment
{
public:
    // If the scheduler cannot start, the reason is kept and s_scheduler stays null, so every
    // PrintCupsTest skips instead of failing.
    void SetUp() override
    {
        auto scheduler = std::make_unique<CupsTestScheduler>();
        if (!scheduler->start()) {
            s_whyNot = scheduler->whyNot();
            return;
        }
        // Set before the printers are added and before any test prints, since the CUPS library
        // reads it only once.
        qputenv("CUPS_SERVER", scheduler->server().toUtf8());
        // The system's default printer is not the one the settings name.
        const bool ready = scheduler->addDiscardingPrinter(kOtherPrinter) &&
                           scheduler->addPdfPrinter(kPdfPrinter) &&
                           scheduler->setServerDefault(kOtherPrinter);
        // On failure this returns before the move below, leaving s_scheduler null as well.
        ASSERT_TRUE(ready) << scheduler->whyNot().toStdString();
        if (!scheduler->usesCupsPdf())
            std::cerr << "cups-pdf cannot be set up here (it needs root and the system's CUPS "
                         "folder); the PDF printer writes through a file device instead\n";
        // From here the environment owns the scheduler until TearDown resets it after the last
        // test.
        s_scheduler = std::move(scheduler);
    }

    void TearDown() override { s_scheduler.reset(); }

    static CupsTestScheduler* scheduler() { return s_scheduler.get(); }
    static QString whyNot() { return s_whyNot; }

private:
    static inline std::unique_ptr<CupsTestScheduler> s_scheduler;
    static inline QString s_whyNot;
};

class PrintCupsTest : public editorui::EditorWindowTest
{
protected:
    void SetUp() override
    {
        // The skip comes before EditorWindowTest::SetUp, so no editor window is built when there
        // is no scheduler.
        if (!CupsEnvironment::scheduler())
            GTEST_SKIP() << "no CUPS scheduler: " << CupsEnvironment::whyNot().toStdString();
        EditorWindowTest::SetUp();
        scheduler = CupsEnvironment::scheduler();
    }

    // Writes a two-page fax image, opens it in an editor, then installs the given printer service
    // and an answering dialog. calls shares the dialog's record of calls, so tests can still read
    // it after documentPrinter takes ownership of the dialog.
    TFaxEditForm& openDocument(PrinterService& printers, AnsweringPrintDialog::Options answer)
    {
        const QString path = spoolPath(QStringLiteral("cups.tif"));
        EXPECT_TRUE(WriteFaxImage(printtest::TwoPageDocument(), path).ok());
        TFaxEditForm& editor = openEditor(path);
        // The fax page keeps its own, unequal resolution.
        EXPECT_EQ(editor.pages().page(0).parameters().dpiX, 204);
        EXPECT_EQ(editor.pages().page(0).parameters().dpiY, 98);
        editor.documentPrinter().setPrinters(&printers);
        auto dialog = std::make_unique<AnsweringPrintDialog>(std::move(answer));
        calls = dialog->calls;
        editor.documentPrinter().setDialog(std::move(dialog));
        return editor;
    }

    int lastJobId() const
    {
        // Stays 0 with no completed jobs; jobsAfter treats any job with a greater id as new.
        int last = 0;
        for (const CupsTestScheduler::Job& job : scheduler->completedJobs())
            last = std::max(last, job.id);
        return last;
    }

    // Waits until the job after `since` has completed and its PDF is there
    // (the output folder was emptied before the job).
    std::vector<CupsTestScheduler::Job> jobsAfter(int since)
    {
        std::vector<CupsTestScheduler::Job> jobs;
        // Polls for up to 60000 ms and rebuilds the list every round. It succeeds only when a new
        // job has completed and at least one PDF exists, because clearOutput emptied the folder
        // before the job.
        const bool done = editorui::WaitFor(
            [&] {
                jobs.clear();
                for (const CupsTestScheduler::Job& job : scheduler->completedJobs())
                    if (job.id > since)
                        jobs.push_back(job);
                return !jobs.empty() && !scheduler->pdfFiles().isEmpty();
            },
            60000);
        // On timeout, the last 3000 characters of the scheduler's error log show why.
        EXPECT_TRUE(done) << "no job came out: " << scheduler->errorLog().right(3000).toStdString();
        return jobs;
    }

    CupsTestScheduler* scheduler = nullptr;
    std::shared_ptr<std::vector<AnsweringPrintDialog::Call>> calls;
};

TEST_F(PrintCupsTest, OneJobOfBothPagesOnThePrinterTheSettingsName)
{
    const std::vector<printtest::JobTitleCase> cases = printtest::JobTitleCases();
    QtPrinterService printers;
    ASSERT_TRUE(printers.printerNames().contains(kPdfPrinter));
    ASSERT_EQ(printers.currentName(), kOtherPrinter);
    TIni settings(&printers);
    // Loading the settings switches the service's current printer from the server default to the
    // PDF printer, as the next assertion checks.
    settings.LoadFromStrings({QStringLiteral("[Common]"), "DefaultPrinter=" + kPdfPrinter});
    ASSERT_EQ(printers.currentName(), kPdfPrinter);
    TFaxEditForm& editor = openDocument(printers, {});

    // For each title case, exactly one job with both pages must come out, on the settings'
    // printer, with the title expected for that number text.
    for (const printtest::JobTitleCase& c : cases) {
        editor.cbFaxNumber()->setEditText(c.numberText);
        const int since = lastJobId();
        scheduler->clearOutput();

        editor.action(QStringLiteral("acPrint"))->trigger();

        // The dialog must be asked once and offered the settings' printer; clearing the record
        // lets the next case count from zero.
        ASSERT_EQ(calls->size(), 1u);
        EXPECT_EQ(calls->back().printerName, kPdfPrinter);
        calls->clear();
        const std::vector<CupsTestScheduler::Job> jobs = jobsAfter(since);
        ASSERT_EQ(jobs.size(), 1u) << "one job for the whole document";
        EXPECT_EQ(jobs.front().printer, kPdfPrinter);
        EXPECT_EQ(jobs.front().title, c.title);
        ASSERT_EQ(scheduler->pdfFiles().size(), 1);
        printtest::ExpectTwoPagePrintout(scheduler->pdfFiles().front());
    }
    // Printing must not show any prompt to the user in any of the cases.
    EXPECT_TRUE(host.prompts.shown().empty());
}

// Without settings, the dialog opens on the server default. Its answer picks the PDF printer,
// which then gets the job and becomes the service's current printer.
TEST_F(PrintCupsTest, APrinterChosenInTheDialogGetsTheJobAndBecomesCurrent)
{
    QtPrinterService printers;
    ASSERT_EQ(printers.currentName(), kOtherPrinter);
    TFaxEditForm& editor =
        openDocument(printers, {AnsweringPrintDialog::Answer::Print, kPdfPrinter, {}});
    editor.cbFaxNumber()->setEditText(QStringLiteral("555 (chosen)"));
    const int since = lastJobId();
    scheduler->clearOutput();

    editor.action(QStringLiteral("acPrint"))->trigger();

    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->front().printerName, kOtherPrinter);
    const std::vector<CupsTestScheduler::Job> jobs = jobsAfter(since);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().printer, kPdfPrinter);
    EXPECT_EQ(jobs.front().title, QStringLiteral("Quillon - 555 (chosen)"));
    EXPECT_EQ(printers.currentName(), kPdfPrinter);
}

// The whole way a user goes: the preview dialog shows both pages, its Print
// button opens the print dialog on the printer the settings name, and OK
// there sends the job.
TEST_F(PrintCupsTest, ThePreviewsPrintButtonAndOkInThePrintDialogSendTheJob)
{
    QtPrinterService printers;
    TIni settings(&printers);
    settings.LoadFromStrings({QStringLiteral("[Common]"), "DefaultPrinter=" + kPdfPrinter});
    TFaxEditForm& editor = openDocument(printers, {});
    editor.documentPrinter().setDialog(std::make_unique<PreviewPrintDialog>());
    editor.cbFaxNumber()->setEditText(QStringLiteral("777 (through the dialogs)"));
    int previewPages = 0;
    QString printDialogPrinter;
    // Every 20 ms this timer plays the user on whatever modal dialog is open. In the print dialog
    // it records the printer, saves a screenshot and accepts. In the preview it records the page
    // count once and presses Print.
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            printDialogPrinter = print->printer()->printerName();
            user.stop();
            const QString shots = QStringLiteral(QUILLON_BINARY_DIR "/screenshots");
            QDir().mkpath(shots);
            print->grab().save(shots + QStringLiteral("/print_dialog.png"));
            print->accept();
            return;
        }
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        auto* pages = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
        // The previewPages check makes the preview act only once, even though the timer keeps
        // firing while the print dialog opens.
        if (!pages || pages->pageCount() == 0 || previewPages != 0)
            return;
        previewPages = pages->pageCount();
        for (QAction* action : preview->findChildren<QAction*>()) {
            if (action->text() == QLatin1String("Print")) {
                // Queued: the print dialog it opens runs a loop of its own.
                QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                return;
            }
        }
        ADD_FAILURE() << "the preview has no Print button";
        preview->reject();
    });
    user.start();
    // Closes any modal still open after 30 seconds, so trigger() returns and the test fails on its
    // checks instead of hanging.
    QTimer::singleShot(30000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    const int since = lastJobId();
    scheduler->clearOutput();

    editor.action(QStringLiteral("acPrint"))->trigger();

    // These values were set by the timer while the dialogs ran inside trigger().
    EXPECT_EQ(previewPages, 2);
    EXPECT_EQ(printDialogPrinter, kPdfPrinter);
    const std::vector<CupsTestScheduler::Job> jobs = jobsAfter(since);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().printer, kPdfPrinter);
    EXPECT_EQ(jobs.front().title, QStringLiteral("Quillon - 777 (through the dialogs)"));
    ASSERT_EQ(scheduler->pdfFiles().size(), 1);
    printtest::ExpectTwoPagePrintout(scheduler->pdfFiles().front());
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller picked a platform, so the dialogs need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before any test creates widgets or printer services.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CupsEnvironment);
    return RUN_ALL_TESTS();
}
