/*
 * Drives the about box through its dialog object using a fake computer, a recording file opener
 * and a scripted prompter, so each test checks the window's text and behaviour without the real
 * machine or desktop. SetUp loads the fakes and the product fields into the dialog before any test
 * calls shownForm. shownForm then creates a form and waits until it is exposed, so visibility
 * checks and pointer events mean something. The processor row fills in later than the rest of the
 * form. Tests poll cpuRowDone for it, and holdCpu keeps the fake's cpuInfo spinning until the test
 * clears it or the box cancels. Prompts shown and paths opened are recorded for the assertions.
 */
#include "about/core/HostFacts.h"
#include "about/ui/TAboutBox.h"
#include "about/ui/TAboutBoxDlg.h"
#include "platform/core/FileOpener.h"
#include "tests/support/ScriptedPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A computer of the test's making. The processor answers at once, or only
// when the test lets it (or the box gives up on it).
class FakeHostFacts : public HostFacts
{
public:
    QString osName() override { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); }
    QString osVersion() override { return QStringLiteral("Linux 6.1.0-18-amd64"); }
    std::optional<CpuInfo> cpuInfo(const std::atomic_bool& cancelled) override
    {
        // Yields while held. The cancel flag is the only other way out, which is what lets a form
        // destroyed mid-measurement finish instead of hanging.
        while (holdCpu && !cancelled)
            std::this_thread::yield();
        // Cancellation wins over the stored answer, so a give-up returns nothing even if holdCpu
        // was cleared at the same moment.
        if (cancelled)
            return std::nullopt;
        return cpu;
    }
    // Free and available are given in bytes. The first test expects them shown as 2048 KB and 8192
    // KB, that is, divided by 1024.
    std::optional<MemoryStatus> memory() override { return MemoryStatus{2048 * 1024, 8192 * 1024}; }

    CpuInfo cpu;
    // Atomic because the test thread sets it while cpuInfo may be polling it on the box's worker.
    std::atomic_bool holdCpu{false};
};

// Records every path in click order and reports success, so link clicks can be checked without
// launching anything.
class RecordingOpener : public FileOpener
{
public:
    bool open(const QString& path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

class AboutBoxTest : public ::testing::Test
{
protected:
    // All of this must be in place before shownForm calls CreateForm. Tests that change a field,
    // such as AuthorsButton, do so before calling shownForm.
    void SetUp() override
    {
        facts->cpu.name = QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor");
        facts->cpu.speedMHz = 4300;
        // The fakes are shared pointers, so the test keeps its own handles and can still change
        // the processor or read the opened paths after handing them over.
        dialog.setHostFacts(facts);
        dialog.setFileOpener(opener);
        dialog.setPrompter(&prompts);
        dialog.ProductName = QStringLiteral("Quillon");
        dialog.Version = QStringLiteral("2.0.0.1");
        dialog.Copyright = QStringLiteral("Copyright (C) 2026 Vornik");
        dialog.Comments1 = QStringLiteral("Quillon: print to fax");
        dialog.Comments2 = QStringLiteral("Turns printed documents into faxes");
        dialog.WebAddress = QStringLiteral("www.quillon.example.invalid");
        dialog.EMailAddress = QStringLiteral("support@quillon.example.invalid");
    }

    std::unique_ptr<TAboutBox> shownForm()
    {
        std::unique_ptr<TAboutBox> form = dialog.CreateForm();
        form->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // yields a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    std::shared_ptr<FakeHostFacts> facts = std::make_shared<FakeHostFacts>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    ScriptedPrompter prompts;
    // Declared last, so it is destroyed first, before the prompter and the fakes it was given.
    TAboutBoxDlg dialog;
};

// Through the window, as the desktop delivers it: enter, leave and move
// events reach whatever widget is under the pointer.
void MovePointerOver(QWidget* form, QWidget* target)
{
    // QTest::mouseMove on a window takes window coordinates, so the target's centre is mapped into
    // the form first.
    QTest::mouseMove(form->windowHandle(), target->mapTo(form, target->rect().center()));
}

QColor TextColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

TEST_F(AboutBoxTest, ShowsTheProductDataAndTheSystemPanel)
{
    const std::unique_ptr<TAboutBox> form = shownForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("О программе \"Quillon\""));
    EXPECT_EQ(form->ProductName->text(), dialog.ProductName);
    EXPECT_EQ(form->Version->text(), dialog.Version);
    EXPECT_EQ(form->Copyright->text(), dialog.Copyright);
    EXPECT_EQ(form->Comments1->text(), dialog.Comments1);
    EXPECT_EQ(form->Comments2->text(), dialog.Comments2);
    EXPECT_EQ(form->OSName->text(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(form->OSVersion->text(), QStringLiteral("Linux 6.1.0-18-amd64"));
    // 2048 * 1024 free bytes / 1024 = 2048 KB, and likewise 8192 KB available.
    EXPECT_EQ(form->Memory->text(), QStringLiteral("Свободно: 2048 KB, доступно: 8192 KB"));
    // The processor row is filled asynchronously, so the test waits up to five seconds for it
    // before reading the name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->cpuRowDone(); }, 5000));
    EXPECT_EQ(form->CPUName->text(),
              QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor at 4300 MHz"));
    // Hidden because AuthorsButton was not set in this test.
    EXPECT_FALSE(form->Button2->isVisible());
    EXPECT_TRUE(form->pnSysInfo->isVisible());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(AboutBoxTest, AppearsBeforeTheProcessorIsMeasured)
{
    // Held before the form is shown, so the form must appear while the measurement is still
    // pending and show the placeholder text.
    facts->holdCpu = true;
    const std::unique_ptr<TAboutBox> form = shownForm();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CPUName->text(), TAboutBox::kCpuMeasuringText);
    EXPECT_FALSE(form->cpuRowDone());
    facts->holdCpu = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->cpuRowDone(); }, 5000));
    EXPECT_TRUE(form->CPUName->text().endsWith(QStringLiteral(" at 4300 MHz")));
}

TEST_F(AboutBoxTest, ClosingWhileMeasuringStopsTheMeasurement)
{
    facts->holdCpu = true;
    std::unique_ptr<TAboutBox> form = shownForm();
    // Destroying the form while the fake spins must cancel it. The test passes if this line
    // returns at all.
    form.reset(); // waits for the worker, which gives up
    // Runs any queued events after the form is gone, so anything left over is delivered here
    // rather than in a later test.
    QApplication::processEvents();
    SUCCEED();
}

TEST_F(AboutBoxTest, AProcessorWithoutIdentificationIsReported)
{
    // Resetting to a default CpuInfo leaves speedMHz at 0, hence "at 0 MHz" below.
    facts->cpu = CpuInfo{};
    facts->cpu.name = QStringLiteral("Unidentified CPU");
    facts->cpu.vendor = QStringLiteral("Unidentified");
    facts->cpu.identified = false;
    const std::unique_ptr<TAboutBox> form = shownForm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->cpuRowDone(); }, 5000));
    EXPECT_EQ(form->CPUName->text(), QStringLiteral("Unidentified CPU at 0 MHz"));
    // An unidentified processor raises exactly one prompt, a warning with the box's fixed text.
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompts.shown()[0].text, TAboutBox::kNoCpuIdWarning);
}

TEST_F(AboutBoxTest, LinksOpenThroughTheDesktopAndLightUpUnderTheMouse)
{
    const std::unique_ptr<TAboutBox> form = shownForm();
    // Links start black, turn blue while the pointer is over them and go back to black once it
    // leaves. Moving from one link to the other must leave the first black.
    EXPECT_EQ(TextColour(form->WebAddress), QColor(Qt::black));

    MovePointerOver(form.get(), form->WebAddress);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return TextColour(form->WebAddress) == QColor(Qt::blue); }, 2000));
    EXPECT_EQ(TextColour(form->EMailAddress), QColor(Qt::black));
    MovePointerOver(form.get(), form->EMailAddress);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return TextColour(form->EMailAddress) == QColor(Qt::blue); }, 2000));
    // A point near the corner, away from both links, so the e-mail link loses the pointer.
    QTest::mouseMove(form->windowHandle(), QPoint(2, 2));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return TextColour(form->EMailAddress) == QColor(Qt::black); }, 2000));
    EXPECT_EQ(TextColour(form->WebAddress), QColor(Qt::black));

    QTest::mouseClick(form->WebAddress, Qt::LeftButton);
    QTest::mouseClick(form->EMailAddress, Qt::LeftButton);
    EXPECT_EQ(opener->opened,
              QStringList({QStringLiteral("http://www.quillon.example.invalid"),
                           QStringLiteral("mailto:support@quillon.example.invalid")}));
}

TEST_F(AboutBoxTest, AuthorsButtonSwapsThePanels)
{
    dialog.AuthorsButton = true;
    const std::unique_ptr<TAboutBox> form = shownForm();
    ASSERT_TRUE(form->Button2->isVisible());
    EXPECT_EQ(form->Button2->text(), QStringLiteral("Авторы"));
    // Each click swaps which panel is visible and flips the button's label between the two texts.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(form->pnAuthors->isVisible());
    EXPECT_FALSE(form->pnSysInfo->isVisible());
    EXPECT_EQ(form->Button2->text(), QStringLiteral("О системе"));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(form->pnSysInfo->isVisible());
    EXPECT_EQ(form->Button2->text(), QStringLiteral("Авторы"));
}

TEST_F(AboutBoxTest, ExecuteIsTrueAfterOk)
{
    bool clicked = false;
    // Execute runs a modal loop, so the click is queued to run once that loop starts. It finds the
    // form as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        clicked = true;
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(clicked);

    // Closing the window without OK makes Execute return false.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(dialog.Execute());
}
