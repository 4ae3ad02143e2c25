#pragma once

#include "about/core/HostFacts.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <optional>

class FileOpener;
class Prompter;
class QFrame;
class QLabel;
class QPushButton;
class QThread;

// The about box's form: product data, the web and e-mail links and the
// system panel. Its texts are Russian and stay so in every language. The
// processor's clock takes a second to measure; the form shows at once and
// fills that row when the measurement is done.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    // The row of the processor before it is known, and when it cannot be.
    static const QString kCpuMeasuringText;
    static const QString kCpuDesignText;
    static const QString kNoCpuIdWarning;

    TAboutBox(std::shared_ptr<FileOpener> opener, Prompter* prompter, QWidget* parent = nullptr);
    ~TAboutBox() override;

    // Fills the system panel; the processor row follows from a worker thread.
    void fillSystemPanel(std::shared_ptr<HostFacts> facts);
    // Whether the processor row has its final text.
    bool cpuRowDone() const { return m_cpuRowDone; }

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments1 = nullptr;
    QLabel* Comments2 = nullptr;
    QLabel* WebAddress = nullptr;
    QLabel* EMailAddress = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QFrame* pnSysInfo = nullptr;
    QFrame* pnAuthors = nullptr;
    QLabel* OSName = nullptr;
    QLabel* OSVersion = nullptr;
    QLabel* CPUName = nullptr;
    QLabel* Memory = nullptr;

signals:
    // The processor row has its final text (or kept its design text).
    void cpuRowFilled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildProductPart();
    void buildSystemPanel();
    void buildAuthorsPanel();
    void WebAddressClick();
    void EMailAddressClick();
    void WebAddressMouseMove();
    void EMailAddressMouseMove();
    void FormMouseMove();
    void Button2Click();
    void cpuInfoArrived(const std::optional<CpuInfo>& info);
    void stopCpuMeasurement();

    std::shared_ptr<FileOpener> m_opener;
    Prompter* m_prompter = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    std::unique_ptr<QThread> m_cpuThread;
    bool m_cpuRowDone = false;
};
