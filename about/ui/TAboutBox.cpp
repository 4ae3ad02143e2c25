/*
 * A product part with the icon, texts, two link labels and buttons sits above a system panel and a
 * hidden authors panel, which Button2 swaps. fillSystemPanel fills the system rows at once and
 * starts a worker thread for the processor row. The worker's result comes back through a queued
 * call into cpuInfoArrived. stopCpuMeasurement cancels and joins that worker; it runs before each
 * new measurement and in the destructor. The link labels send their events through eventFilter,
 * which colours them and opens them through the FileOpener.
 */
#include "about/ui/TAboutBox.h"

#include "about/core/SystemPanelText.h"
#include "foundation/core/Prompter.h"
#include "platform/core/FileOpener.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 32;
// Both panels share this minimum width, so swapping them does not narrow the dialog.
constexpr int kPanelMinimumWidth = 440;
const QString kAuthorsCaption = QStringLiteral("Авторы");
const QString kSystemCaption = QStringLiteral("О системе");

void SetTextColour(QLabel* label, const QColor& colour)
{
    // QLabel draws its text in the palette's WindowText colour, so the label's own copy of the
    // palette is changed.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QLabel* NamedLabel(const QString& name, QWidget* parent, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Without text, the object name serves as the accessible name, so every label gets one.
    label->setAccessibleName(text.isEmpty() ? name : text);
    return label;
}

// Each row of the panel: a caption and the value beside it.
void addPanelRow(QGridLayout* grid, const QString& caption, QLabel* value)
{
    // Each call adds a row below those already in the grid, so rows appear in the order of the
    // calls.
    const int row = grid->rowCount();
    auto* captionLabel = new QLabel(caption, value->parentWidget());
    captionLabel->setAccessibleName(caption);
    grid->addWidget(captionLabel, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1);
    // The value is announced by its caption, which replaces the name NamedLabel gave it.
    value->setAccessibleName(caption);
    value->setWordWrap(true);
}

} // namespace

const QString TAboutBox::kCpuMeasuringText = QStringLiteral("Определяется…");
const QString TAboutBox::kCpuDesignText = QStringLiteral("Не определён");
const QString TAboutBox::kNoCpuIdWarning =
    QStringLiteral("This CPU does not support the CPUID instruction!!!");

TAboutBox::TAboutBox(std::shared_ptr<FileOpener> opener, Prompter* prompter, QWidget* parent)
    : QDialog(parent), m_opener(std::move(opener)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About "));
    // A dialog frame: no resizing, no help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Mouse tracking lets mouseMoveEvent reach the dialog without a button held down, so moving
    // over the form turns the links black again.
    setMouseTracking(true);

    // The layout must exist first because the build functions add their parts through layout().
    // Their order sets the stacking: product part, then system panel, then authors panel.
    auto* layout = new QVBoxLayout(this);
    buildProductPart();
    buildSystemPanel();
    buildAuthorsPanel();
    // A fixed-size constraint makes the dialog follow its contents' size hint. It therefore
    // resizes itself when the panels swap, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TAboutBox::~TAboutBox()
{
    stopCpuMeasurement();
}

void TAboutBox::buildProductPart()
{
    auto* top = new QHBoxLayout;
    ProgramIcon = NamedLabel(QStringLiteral("ProgramIcon"), this);
    ProgramIcon->setFixedSize(kIconSize, kIconSize);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);

    auto* texts = new QGridLayout;
    ProductName = NamedLabel(QStringLiteral("ProductName"), this);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    Version = NamedLabel(QStringLiteral("Version"), this);
    Copyright = NamedLabel(QStringLiteral("Copyright"), this);
    Comments1 = NamedLabel(QStringLiteral("Comments1"), this);
    Comments2 = NamedLabel(QStringLiteral("Comments2"), this);
    int row = 0;
    for (QLabel* label : {ProductName, Version, Copyright, Comments1, Comments2}) {
        label->setWordWrap(true);
        texts->addWidget(label, row++, 0, 1, 2);
    }

    WebAddress = NamedLabel(QStringLiteral("WebAddress"), this);
    EMailAddress = NamedLabel(QStringLiteral("EMailAddress"), this);
    const QList<std::pair<QString, QLabel*>> links = {{QStringLiteral("Web:"), WebAddress},
                                                      {QStringLiteral("E-Mail:"), EMailAddress}};
    for (const auto& [caption, link] : links) {
        auto* captionLabel = new QLabel(caption, this);
        captionLabel->setAccessibleName(caption);
        texts->addWidget(captionLabel, row, 0);
        texts->addWidget(link, row++, 1);
        // Each link sends its events to this dialog's eventFilter and starts out black.
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        link->installEventFilter(this);
        SetTextColour(link, Qt::black);
    }
    texts->setColumnStretch(1, 1);
    top->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("OK"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button2 = new QPushButton(kAuthorsCaption, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAccessibleName(kAuthorsCaption);
    Button2->setVisible(false);
    connect(Button2, &QPushButton::clicked, this, &TAboutBox::Button2Click);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    top->addLayout(buttons);

    // The constructor installed a QVBoxLayout, which this cast relies on.
    static_cast<QVBoxLayout*>(layout())->addLayout(top);
}

void TAboutBox::buildSystemPanel()
{
    pnSysInfo = new QFrame(this);
    pnSysInfo->setObjectName(QStringLiteral("pnSysInfo"));
    pnSysInfo->setAccessibleName(QStringLiteral("pnSysInfo"));
    pnSysInfo->setFrameShape(QFrame::StyledPanel);
    pnSysInfo->setFrameShadow(QFrame::Sunken);
    pnSysInfo->setMinimumWidth(kPanelMinimumWidth);
    auto* grid = new QGridLayout(pnSysInfo);
    OSName = NamedLabel(QStringLiteral("OSName"), pnSysInfo);
    OSVersion = NamedLabel(QStringLiteral("OSVersion"), pnSysInfo);
    CPUName = NamedLabel(QStringLiteral("CPUName"), pnSysInfo, kCpuDesignText);
    Memory = NamedLabel(QStringLiteral("Memory"), pnSysInfo);
    addPanelRow(grid, QStringLiteral("Система:"), OSName);
    addPanelRow(grid, QStringLiteral("Версия:"), OSVersion);
    addPanelRow(grid, QStringLiteral("Процессор:"), CPUName);
    addPanelRow(grid, QStringLiteral("Память :"), Memory);
    grid->setColumnStretch(1, 1);
    layout()->addWidget(pnSysInfo);
}

void TAboutBox::buildAuthorsPanel()
{
    pnAuthors = new QFrame(this);
    pnAuthors->setObjectName(QStringLiteral("pnAuthors"));
    pnAuthors->setAccessibleName(QStringLiteral("pnAuthors"));
    pnAuthors->setFrameShape(QFrame::StyledPanel);
    pnAuthors->setFrameShadow(QFrame::Sunken);
    pnAuthors->setMinimumWidth(kPanelMinimumWidth);
    auto* grid = new QGridLayout(pnAuthors);
    const QStringList captions = {
        QStringLiteral("В проекте участвовали:"), QStringLiteral("Научный руководитель проекта:"),
        QStringLiteral("Технический консультант:"), QStringLiteral("Программисты:")};
    for (const QString& caption : captions)
        addPanelRow(grid, caption, new QLabel(QStringLiteral("-"), pnAuthors));
    pnAuthors->setVisible(false);
    layout()->addWidget(pnAuthors);
}

void TAboutBox::fillSystemPanel(std::shared_ptr<HostFacts> facts)
{
    OSName->setText(facts->osName());
    OSVersion->setText(facts->osVersion());
    // The memory row stays empty when no memory figure is found. These three rows are asked for on
    // the calling thread; only the processor is asked on the worker.
    if (const std::optional<MemoryStatus> memory = facts->memory())
        Memory->setText(SystemPanelText::MemoryRowText(*memory));

    // A running measurement is cancelled and joined first, so at most one worker exists. Each run
    // gets a fresh cancel flag.
    stopCpuMeasurement();
    CPUName->setText(kCpuMeasuringText);
    m_cpuRowDone = false;
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    // The worker reaches the form only through a queued call; the destructor
    // waits for it, so the call never finds the form gone.
    m_cpuThread.reset(QThread::create([this, facts, cancelled = m_cancelled] {
        // The worker holds its own shared references to facts and the flag, which keeps both alive
        // while it runs.
        std::optional<CpuInfo> info = facts->cpuInfo(*cancelled);
        QMetaObject::invokeMethod(
            this, [this, info] { cpuInfoArrived(info); }, Qt::QueuedConnection);
    }));
    m_cpuThread->start();
}

void TAboutBox::stopCpuMeasurement()
{
    // With no worker there is nothing to stop. Otherwise the flag makes the worker's cpuInfo
    // return early, and wait blocks until the thread ends before it is deleted.
    if (!m_cpuThread)
        return;
    *m_cancelled = true;
    m_cpuThread->wait();
    m_cpuThread.reset();
}

void TAboutBox::cpuInfoArrived(const std::optional<CpuInfo>& info)
{
    // A missing result, whether from cancelling or from a failed identification, restores the
    // undetermined text.
    if (!info) {
        CPUName->setText(kCpuDesignText);
    } else {
        // The warning needs a prompter. Without a prompter the row still reads "Unidentified CPU
        // at 0 MHz".
        if (!info->identified && m_prompter)
            m_prompter->showWarning(kNoCpuIdWarning);
        CPUName->setText(SystemPanelText::CpuRowText(*info));
    }
    m_cpuRowDone = true;
    emit cpuRowFilled();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    const bool web = watched == WebAddress;
    // Only the two link labels are handled here; any other object goes to the base filter.
    if (!web && watched != EMailAddress)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        web ? WebAddressMouseMove() : EMailAddressMouseMove();
        // Not on to the form, which would colour the link back.
        return true;
    case QEvent::Enter:
        web ? WebAddressMouseMove() : EMailAddressMouseMove();
        break;
    case QEvent::Leave:
        FormMouseMove();
        break;
    case QEvent::MouseButtonRelease:
        // Every button release on a link is consumed, but only the left button opens it.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            web ? WebAddressClick() : EMailAddressClick();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove();
    QDialog::mouseMoveEvent(event);
}

void TAboutBox::WebAddressClick()
{
    if (m_opener && !WebAddress->text().isEmpty())
        m_opener->open(QStringLiteral("http://") + WebAddress->text());
}

void TAboutBox::EMailAddressClick()
{
    // The same rule applies here, with mailto: in front.
    if (m_opener && !EMailAddress->text().isEmpty())
        m_opener->open(QStringLiteral("mailto:") + EMailAddress->text());
}

void TAboutBox::WebAddressMouseMove()
{
    SetTextColour(WebAddress, Qt::blue);
}

void TAboutBox::EMailAddressMouseMove()
{
    SetTextColour(EMailAddress, Qt::blue);
}

void TAboutBox::FormMouseMove()
{
    SetTextColour(WebAddress, Qt::black);
    SetTextColour(EMailAddress, Qt::black);
}

void TAboutBox::Button2Click()
{
    // The button names the panel the next click will show. With the system panel visible, a click
    // shows the authors, and the button then reads "О системе".
    const bool showAuthors = pnSysInfo->isVisible();
    pnSysInfo->setVisible(!showAuthors);
    pnAuthors->setVisible(showAuthors);
    const QString caption = showAuthors ? kSystemCaption : kAuthorsCaption;
    Button2->setText(caption);
    Button2->setAccessibleName(caption);
}
