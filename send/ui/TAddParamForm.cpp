/*
 * Builds a fixed-size dialog for a send's additional parameters: a wanted send date and time, a
 * debug flag and a list of several fax numbers. The constructor makes the controls, lays them out
 * and runs both toggle handlers once, so the pickers and the list start disabled. Each showing
 * resets the pickers to the current moment. OK checks the number list before accepting, and
 * parameters() reads the final state into an AdditionalParameters value.
 */
#include "send/ui/TAddParamForm.h"

#include "foundation/core/Prompter.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/Utf8Text.h"
#include "i18n/ui/LanguageController.h"
#include "send/core/MessageCharset.h"
#include "send/core/MultiFaxList.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
constexpr char kDateFormat[] = "dd.MM.yyyy";
constexpr char kTimeFormat[] = "HH:mm:ss";

// Lists made on this desktop are UTF-8; lists made for the gateway elsewhere
// are often in its own character set, windows-1251.
QString listFileText(const QByteArray& bytes)
{
    // Strict decoding gives nothing for bytes that are not wholly valid UTF-8, and only then is
    // the message charset used.
    if (const auto text = Utf8Text::decodeStrict(bytes))
        return *text;
    return MessageCharset::decode(bytes);
}

// Unlike the dialog's other messages, this text is fixed English and is not taken from LangConst;
// it names the file and the device's own error.
QString fileReadError(const QFile& file)
{
    return QStringLiteral("Cannot read \"%1\": %2").arg(file.fileName(), file.errorString());
}
} // namespace

TAddParamForm::TAddParamForm(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("AddParamForm"));
    setWindowTitle(QStringLiteral("Setting Additional Parameters"));
    // A fixed frame: no resizing, no help button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Controls must exist before the layout places them, and the handlers read their check states,
    // so this order is required.
    createControls();
    layOutControls();
    cbSendDTClick();
    cbMultyFaxClick();
    // Owned by the dialog; keeps its texts in the language in force.
    new LanguageController(this, QStringLiteral("AddParamForm"));
}

TAddParamForm::~TAddParamForm() = default;

void TAddParamForm::createControls()
{
    cbSendDT = new QCheckBox(QStringLiteral("Wanted date and time for send:"), this);
    dtpDate = new QDateEdit(this);
    dtpDate->setDisplayFormat(QLatin1String(kDateFormat));
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit(this);
    dtpTime->setDisplayFormat(QLatin1String(kTimeFormat));
    cbDebug = new QCheckBox(QStringLiteral("Full report mode (debug)"), this);

    cbMultyFax = new QCheckBox(QStringLiteral("Multy address fax:"), this);
    meMultyFax = new QPlainTextEdit(this);
    meMultyFax->setLineWrapMode(QPlainTextEdit::NoWrap);
    meMultyFax->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meMultyFax->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lbMultyFax =
        new QLabel(QStringLiteral("Full text box a phone numbers. \nOne number per line."), this);
    btMultyFaxLoad = new QPushButton(QStringLiteral("Load..."), this);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);

    // The two lists pair up by index, so they must keep the same length and order; the object
    // names let a language file reach each control.
    const QList<QWidget*> named{cbSendDT,   dtpDate,    dtpTime,        cbDebug, cbMultyFax,
                                meMultyFax, lbMultyFax, btMultyFaxLoad, Button1, Button2};
    const QStringList names{"cbSendDT",   "dtpDate",    "dtpTime",        "cbDebug", "cbMultyFax",
                            "meMultyFax", "lbMultyFax", "btMultyFaxLoad", "Button1", "Button2"};
    for (int i = 0; i < named.size(); ++i)
        named[i]->setObjectName(names[i]);

    // toggled also fires on a programmatic setChecked, so the enabled state follows every change.
    connect(cbSendDT, &QCheckBox::toggled, this, &TAddParamForm::cbSendDTClick);
    connect(cbMultyFax, &QCheckBox::toggled, this, &TAddParamForm::cbMultyFaxClick);
    connect(btMultyFaxLoad, &QPushButton::clicked, this, &TAddParamForm::btMultyFaxLoadClick);
    connect(Button1, &QPushButton::clicked, this, &TAddParamForm::Button1Click);
    // Cancel rejects straight away; only OK goes through the list check.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddParamForm::layOutControls()
{
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* pickers = new QHBoxLayout;
    pickers->addWidget(dtpDate);
    pickers->addWidget(dtpTime);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(cbSendDT);
    panelLayout->addLayout(pickers);
    panelLayout->addWidget(cbDebug);

    auto* left = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Additional parameters:"), this);
    // Named, so that a language file can translate it.
    heading->setObjectName(QStringLiteral("Label1"));
    left->addWidget(heading);
    left->addWidget(panel);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(buttons);

    // Laid out below the rest and hidden: hidden widgets take no room, so
    // the dialog keeps its small size.
    auto* multyFax = new QGridLayout;
    multyFax->addWidget(cbMultyFax, 0, 0);
    multyFax->addWidget(lbMultyFax, 1, 0);
    multyFax->addWidget(btMultyFaxLoad, 1, 1);
    multyFax->addWidget(meMultyFax, 2, 0, 1, 2);
    for (QWidget* control :
         {static_cast<QWidget*>(cbMultyFax), static_cast<QWidget*>(lbMultyFax),
          static_cast<QWidget*>(btMultyFaxLoad), static_cast<QWidget*>(meMultyFax)})
        control->hide();

    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top);
    whole->addLayout(multyFax);
    // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized;
    // the hidden grid adds nothing to that hint.
    whole->setSizeConstraint(QLayout::SetFixedSize);
}

void TAddParamForm::showModal()
{
    // The exec result is dropped; the chosen values are read through parameters() afterwards.
    exec();
}

void TAddParamForm::showEvent(QShowEvent* event)
{
    // This runs on every showing, so a dialog that is opened again loses a date and time picked
    // earlier.
    FormShow(QDateTime::currentDateTime());
    QDialog::showEvent(event);
}

void TAddParamForm::FormShow(const QDateTime& now)
{
    dtpDate->setDate(now.date());
    dtpTime->setTime(now.time());
}

void TAddParamForm::cbSendDTClick()
{
    const bool wanted = cbSendDT->isChecked();
    dtpDate->setEnabled(wanted);
    dtpTime->setEnabled(wanted);
}

void TAddParamForm::cbMultyFaxClick()
{
    const bool multyFax = cbMultyFax->isChecked();
    meMultyFax->setEnabled(multyFax);
    lbMultyFax->setEnabled(multyFax);
    btMultyFaxLoad->setEnabled(multyFax);
}

QDateTime TAddParamForm::GetSendDateTime() const
{
    // Both pickers are read as local wall-clock time; the seconds come from the time picker's
    // HH:mm:ss format.
    return QDateTime(dtpDate->date(), dtpTime->time(), Qt::LocalTime);
}

AdditionalParameters TAddParamForm::parameters() const
{
    AdditionalParameters parameters;
    // sendDateTime keeps its default when the box is unchecked, but the numbers are collected even
    // when multi-fax is off.
    if (cbSendDT->isChecked())
        parameters.sendDateTime = GetSendDateTime();
    parameters.debug = cbDebug->isChecked();
    parameters.multiFax = cbMultyFax->isChecked();
    parameters.multiFaxNumbers = multyFaxLines();
    return parameters;
}

QStringList TAddParamForm::multyFaxLines() const
{
    return MultiFaxList::linesOf(meMultyFax->toPlainText());
}

void TAddParamForm::setMultyFaxLines(const QStringList& lines)
{
    meMultyFax->setPlainText(lines.join(QLatin1Char('\n')));
}

void TAddParamForm::Button1Click()
{
    // Without multi-fax the list is not examined at all.
    if (!cbMultyFax->isChecked()) {
        accept();
        return;
    }
    const MultiFaxList::Check check = MultiFaxList::check(multyFaxLines());
    // Invalid lines are removed from the box before the report appears, so the user sees what
    // remains; the verdict still decides whether the dialog closes.
    if (!check.invalidLines.isEmpty()) {
        setMultyFaxLines(check.validLines);
        // Used as a notice: the only button is Ok and the answer is ignored.
        m_prompter.ask(Prompter::Icon::Question, Prompter::Buttons::Ok,
                       LangConst(QStringLiteral("SMultyFaxMessage1")) + QLatin1Char('\r') +
                           MultiFaxList::invalidLinesReport(check.invalidLines));
    }
    switch (check.verdict) {
    case MultiFaxList::Verdict::Accepted:
        accept();
        break;
    // The dialog stays open for OnlyOne and Empty; focus goes to the checkbox or to the list so
    // the user can correct it.
    case MultiFaxList::Verdict::OnlyOne:
        m_prompter.showWarning(LangConst(QStringLiteral("SMultyFaxMessage2")));
        cbMultyFax->setFocus();
        break;
    case MultiFaxList::Verdict::Empty:
        m_prompter.showWarning(LangConst(QStringLiteral("SMultyFaxMessage")));
        meMultyFax->setFocus();
        break;
    }
}

void TAddParamForm::btMultyFaxLoadClick()
{
    // An empty path means the file dialog was cancelled.
    const QString path = QFileDialog::getOpenFileName(this);
    if (!path.isEmpty())
        loadMultyFaxList(path);
}

void TAddParamForm::loadMultyFaxList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.showError(fileReadError(file));
        return;
    }
    const QString text = listFileText(file.readAll());
    // The read error is checked after decoding, and a failed read discards that text.
    if (file.error() != QFileDevice::NoError) {
        m_prompter.showError(fileReadError(file));
        return;
    }
    // Asks only when the box already holds lines, and any answer but Yes keeps them; an unreadable
    // file never reaches this question.
    if (!multyFaxLines().isEmpty() &&
        m_prompter.ask(Prompter::Icon::Question, Prompter::Buttons::YesNo,
                       LangConst(QStringLiteral("SMultyFaxMessage3"))) != Prompter::Answer::Yes)
        return;
    // The loaded lines replace the box's contents rather than being added to them.
    setMultyFaxLines(MultiFaxList::linesOf(text));
}
