/*
 * Builds the options dialog as three groups of named controls plus an OK/Cancel row, and moves
 * values between them and the shared TIni. ShowOptions sets the order: CopyIn fills the controls,
 * exec runs the dialog, and only on OK does CopyOut write them back before the file is saved. One
 * port box serves both stored ports, and the SSL box decides which of the two it shows and
 * receives. Handlers are wired to toggled, so CopyIn's setChecked calls run them only when a state
 * changes. CopyIn and FormShow call them directly to cover the unchanged case.
 */
#include "settings/ui/TFaxOptionsForm.h"

#include "crypto/core/CryptoUtils.h"
#include "foundation/core/Prompter.h"
#include "i18n/ui/LanguageController.h"
#include "settings/core/TIni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

// CopyOut and the start wizard both compare the PIN box with this text. Text equal to it leaves
// CardPasswordHash alone, so a PIN typed as exactly these ten asterisks is taken as "keep" and is
// not hashed.
const QString TFaxOptionsForm::kPinPlaceholder = QStringLiteral("**********");

namespace {

// The spin box clamps ports outside 1..65535: a stored 0, as before the first load, shows as 1,
// and CopyOut then writes 1 back.
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;
// Shown only until CopyIn puts a stored port in the box.
constexpr int kInitialPort = 25;
// The history has no upper limit of its own; a negative count means the
// same as 0 (no history), so the box starts at 0.
constexpr int kMinHistoryCount = 0;
// With INT_MAX as the maximum, the box takes any count the int field can hold.
constexpr int kMaxHistoryCount = std::numeric_limits<int>::max();

// Every control gets an object name, which the language files use to address it. The parent takes
// ownership, so no widget made here is deleted by hand.
template <typename T> T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The buddy makes the label's mnemonic move focus to that control.
QLabel* label(QWidget* parent, const char* name, const char* text, QWidget* buddy)
{
    auto* result = named<QLabel>(parent, name);
    result->setText(QString::fromUtf8(text));
    result->setBuddy(buddy);
    return result;
}

QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum, int initial)
{
    auto* box = named<QSpinBox>(parent, name);
    box->setRange(minimum, maximum);
    box->setValue(initial);
    return box;
}

// An item index that the combo box has; otherwise no item at all, the way a
// drop-down list shows a stored value it does not know.
void selectItem(QComboBox* box, int index)
{
    // Example: index 3 on the three-item relay list fails the bound check and clears the
    // selection. CopyOut then reads -1 and keeps the stored value.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

TFaxOptionsForm::TFaxOptionsForm(TIni& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("FaxOptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    // No minimize or maximize button. Together with the layout's SetFixedSize, the dialog keeps
    // its size hint and cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildClientInfoGroup());
    layout->addWidget(buildEmailGroup());
    layout->addWidget(buildCommonGroup());
    layout->addLayout(buildButtons());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectHandlers();
    new LanguageController(this, QStringLiteral("FaxOptionsForm"));
}

TFaxOptionsForm::~TFaxOptionsForm() = default;

QGroupBox* TFaxOptionsForm::buildClientInfoGroup()
{
    auto* group = named<QGroupBox>(this, "gbClientInfo");
    group->setTitle(QStringLiteral(" Client Info: "));
    auto* form = new QFormLayout(group);

    edCardName = named<QLineEdit>(group, "edCardName");
    edCardPasswordHash = named<QLineEdit>(group, "edCardPasswordHash");
    edCardPasswordHash->setEchoMode(QLineEdit::Password);
    edReplyAddress = named<QLineEdit>(group, "edReplyAddress");
    cbPassMode = named<QComboBox>(group, "cbPassMode");
    // The item positions are the stored PassMode values, 0 Simple and 1 Strong, because CopyIn
    // selects by value and CopyOut stores the index.
    cbPassMode->addItems({QStringLiteral("Simple"), QStringLiteral("Strong")});
    cbPassMode->setCurrentIndex(0);

    form->addRow(label(group, "lbCardName", "Card number:", edCardName), edCardName);
    form->addRow(label(group, "lbCardPasswordHash", "PIN:", edCardPasswordHash),
                 edCardPasswordHash);
    form->addRow(label(group, "lbReplyAddress", "Reply address:", edReplyAddress), edReplyAddress);
    form->addRow(label(group, "lbPassMode", "PIN Send Mode:", cbPassMode), cbPassMode);
    return group;
}

QGroupBox* TFaxOptionsForm::buildEmailGroup()
{
    auto* group = named<QGroupBox>(this, "gbEmailOptions");
    group->setTitle(QStringLiteral(" Email Options "));
    auto* form = new QFormLayout(group);

    cbEMailSendMethod = named<QComboBox>(group, "cbEMailSendMethod");
    // The item index is stored as EMailSendMethod, so the order matters. The start wizard lists
    // the same three relays in the same order and treats index 0 as the relay that needs no
    // server.
    cbEMailSendMethod->addItems({QStringLiteral("Email client"), QStringLiteral("Internal"),
                                 QStringLiteral("Email client (file)")});
    edEMailServer = named<QLineEdit>(group, "edEMailServer");
    seEMailServerPort = spinBox(group, "seEMailServerPort", kMinPort, kMaxPort, kInitialPort);
    cbEMailServerRequreSSL = named<QCheckBox>(group, "cbEMailServerRequreSSL");
    cbEMailServerRequreSSL->setText(QStringLiteral("SSL"));
    cbEMailServerVerifySSL = named<QCheckBox>(group, "cbEMailServerVerifySSL");
    cbEMailServerVerifySSL->setText(QStringLiteral("Verify server certificate"));
    cbEMailAuth = named<QCheckBox>(group, "cbEMailAuth");
    cbEMailAuth->setText(QStringLiteral("Auth on email server"));
    edEMailName = named<QLineEdit>(group, "edEMailName");
    edEMailPass = named<QLineEdit>(group, "edEMailPass");
    edEMailPass->setEchoMode(QLineEdit::Password);
    cbEMailServerRequreFQN = named<QCheckBox>(group, "cbEMailServerRequreFQN");
    cbEMailServerRequreFQN->setText(QStringLiteral("Email server requre Fully-Qualified hostName"));
    // Kept as members because cbEMailAuthClick enables and disables them together with the two
    // edits.
    lbEMailName = label(group, "lbEMailName", "Name:", edEMailName);
    lbEMailPass = label(group, "lbEMailPass", "Password:", edEMailPass);

    // The port, SSL and verify boxes share one form row, so the SSL choice sits next to the port
    // it switches.
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(seEMailServerPort);
    portRow->addWidget(cbEMailServerRequreSSL);
    portRow->addWidget(cbEMailServerVerifySSL);
    portRow->addStretch();

    form->addRow(label(group, "lbEMailSendMethod", "Relay type:", cbEMailSendMethod),
                 cbEMailSendMethod);
    form->addRow(label(group, "lbEMailServer", "Name email server:", edEMailServer), edEMailServer);
    form->addRow(label(group, "lbEMailServerPort", "Email server port:", seEMailServerPort),
                 portRow);
    form->addRow(cbEMailAuth);
    form->addRow(lbEMailName, edEMailName);
    form->addRow(lbEMailPass, edEMailPass);
    form->addRow(cbEMailServerRequreFQN);
    return group;
}

QGroupBox* TFaxOptionsForm::buildCommonGroup()
{
    auto* group = named<QGroupBox>(this, "gbCommon");
    group->setTitle(QStringLiteral(" Common "));
    auto* form = new QFormLayout(group);

    // Starts at 0 until CopyIn puts in the stored count.
    seHistoryCount = spinBox(group, "seHistoryCount", kMinHistoryCount, kMaxHistoryCount, 0);
    cbOutputDPI = named<QCheckBox>(group, "cbOutputDPI");
    cbOutputDPI->setText(QStringLiteral("DPI of output faxs:"));
    // Checked and 300 dpi are only how the box looks before CopyIn sets both from the settings. A
    // stored OutputDPI of 0, as before the first load, clamps to 100 in this box.
    cbOutputDPI->setChecked(true);
    seOutputDPI = spinBox(group, "seOutputDPI", TIni::kMinOutputDpi, TIni::kMaxOutputDpi,
                          TIni::kDefaultOutputDpi);
    cbFaxGeometry = named<QComboBox>(group, "cbFaxGeometry");
    cbFaxGeometry->addItems({QStringLiteral("As the pages are"),
                             QStringLiteral("Fax, fine (204 x 196 dpi)"),
                             QStringLiteral("Fax, normal (204 x 98 dpi)")});
    btClear = named<QPushButton>(group, "btClear");
    btClear->setText(QStringLiteral("Clear"));
    // Off, so that Enter in a field presses OK, the default button, and not Clear.
    btClear->setAutoDefault(false);

    form->addRow(label(group, "lbHistoryCount", "Save out phones history (count):", seHistoryCount),
                 seHistoryCount);
    form->addRow(cbOutputDPI, seOutputDPI);
    form->addRow(label(group, "lbFaxGeometry", "Fax pages:", cbFaxGeometry), cbFaxGeometry);
    form->addRow(label(group, "lbClear", "Clear out phones history:", btClear), btClear);
    return group;
}

QLayout* TFaxOptionsForm::buildButtons()
{
    btOK = named<QPushButton>(this, "btOK");
    btOK->setText(QStringLiteral("OK"));
    btOK->setDefault(true);
    btCancel = named<QPushButton>(this, "btCancel");
    btCancel->setText(QStringLiteral("Cancel"));
    btCancel->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btOK);
    row->addWidget(btCancel);
    return row;
}

void TFaxOptionsForm::connectHandlers()
{
    // OK and Cancel only close the dialog. Copying back is left to whoever called exec.
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btClear, &QPushButton::clicked, this, &TFaxOptionsForm::btClearClick);
    // toggled, not clicked: a state set from the settings runs the handler
    // just as a click does.
    connect(cbEMailAuth, &QCheckBox::toggled, this, &TFaxOptionsForm::cbEMailAuthClick);
    connect(cbOutputDPI, &QCheckBox::toggled, this, &TFaxOptionsForm::cbOutputDPIClick);
    connect(cbEMailServerRequreSSL, &QCheckBox::toggled, this,
            &TFaxOptionsForm::cbEMailServerRequreSSLClick);
}

void TFaxOptionsForm::CopyIn()
{
    const TIni& s = m_settings;
    edEMailName->setText(s.EMailName);
    edEMailServer->setText(s.EMailServer);
    // Example: with SSL on and 465 stored as the SSL port, the box shows 465, and the plain port
    // stays untouched in the settings.
    seEMailServerPort->setValue(s.EMailServerRequreSSL ? s.EMailServerSSLPort : s.EMailServerPort);
    edEMailPass->setText(s.EMailPass);
    cbEMailAuth->setChecked(s.EMailAuth);
    cbEMailServerRequreFQN->setChecked(s.EMailServerRequreFQN);
    // Setting SSL may toggle the box and run cbEMailServerRequreSSLClick, which picks the same
    // stored port again. When the state does not change nothing runs, so the next line sets the
    // verify box's enabled state itself.
    cbEMailServerRequreSSL->setChecked(s.EMailServerRequreSSL);
    cbEMailServerVerifySSL->setChecked(s.EMailServerVerifySSL);
    cbEMailServerVerifySSL->setEnabled(s.EMailServerRequreSSL);
    edCardName->setText(s.CardName);
    // The stored digest is never shown: the placeholder stands for "keep it".
    edCardPasswordHash->setText(kPinPlaceholder);
    edReplyAddress->setText(s.ReplyAddress);
    seHistoryCount->setValue(s.HistoryCount);
    selectItem(cbEMailSendMethod, s.EMailSendMethod);
    selectItem(cbPassMode, s.PassMode);
    // A stored DPI outside the box's 100..600 range is clamped here; for example, 0 before the
    // first load shows as 100.
    seOutputDPI->setValue(s.OutputDPI);
    cbOutputDPI->setChecked(s.ChangeOutputDPI);
    // Called directly because toggled fires only when the state changes.
    cbOutputDPIClick();
    selectItem(cbFaxGeometry, s.FaxGeometry);
}

void TFaxOptionsForm::CopyOut()
{
    TIni& s = m_settings;
    // Read first because it decides which of the two stored ports receives the box value; the
    // other port keeps what it had.
    s.EMailServerRequreSSL = cbEMailServerRequreSSL->isChecked();
    s.EMailName = edEMailName->text();
    s.EMailServer = edEMailServer->text();
    if (s.EMailServerRequreSSL)
        s.EMailServerSSLPort = seEMailServerPort->value();
    else
        s.EMailServerPort = seEMailServerPort->value();
    s.EMailPass = edEMailPass->text();
    s.EMailAuth = cbEMailAuth->isChecked();
    s.EMailServerRequreFQN = cbEMailServerRequreFQN->isChecked();
    s.EMailServerVerifySSL = cbEMailServerVerifySSL->isChecked();
    s.CardName = edCardName->text();
    const QString pin = edCardPasswordHash->text();
    if (pin != kPinPlaceholder) {
        QString digest;
        // Only text other than the placeholder is hashed. A hash that does not return HASH_OK
        // leaves the stored hash empty instead of keeping the old one.
        s.CardPasswordHash = HashString(HASH_MD5, pin, digest) == HASH_OK ? digest : QString();
    }
    s.ReplyAddress = edReplyAddress->text();
    s.HistoryCount = seHistoryCount->value();
    // A stored value the lists do not know shows no item; it is kept rather
    // than replaced by "no item" (which would name a relay that does not exist).
    if (cbEMailSendMethod->currentIndex() >= 0)
        s.EMailSendMethod = static_cast<quint8>(cbEMailSendMethod->currentIndex());
    if (cbPassMode->currentIndex() >= 0)
        s.PassMode = cbPassMode->currentIndex();
    // The DPI is written even when its box is unchecked, so turning ChangeOutputDPI off does not
    // lose the value.
    s.OutputDPI = seOutputDPI->value();
    s.ChangeOutputDPI = cbOutputDPI->isChecked();
    if (cbFaxGeometry->currentIndex() >= 0)
        s.FaxGeometry = cbFaxGeometry->currentIndex();
}

void TFaxOptionsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, after the base class, so the Clear and login controls match the settings
    // at that moment.
    FormShow();
}

void TFaxOptionsForm::FormShow()
{
    // Disabled when there is no history to clear.
    btClear->setEnabled(!m_settings.LastFaxNumbers.isEmpty());
    // CopyIn's setChecked runs this only when the auth state changes; calling it here covers an
    // unchanged state.
    cbEMailAuthClick();
}

void TFaxOptionsForm::cbEMailAuthClick()
{
    const bool auth = cbEMailAuth->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(lbEMailName), static_cast<QWidget*>(edEMailName),
                            static_cast<QWidget*>(lbEMailPass), static_cast<QWidget*>(edEMailPass)})
        widget->setEnabled(auth);
}

void TFaxOptionsForm::btClearClick()
{
    // Changes the settings at once. Cancel does not bring the numbers back, and ShowOptions saves
    // the settings only when the dialog ends with OK.
    m_settings.LastFaxNumbers.clear();
    btClear->setEnabled(false);
}

void TFaxOptionsForm::cbOutputDPIClick()
{
    // The DPI box can be used only while its check box is ticked; CopyOut stores the value either
    // way.
    seOutputDPI->setEnabled(cbOutputDPI->isChecked());
}

void TFaxOptionsForm::cbEMailServerRequreSSLClick()
{
    // The stored port of the chosen kind, not what was typed before the click.
    const bool ssl = cbEMailServerRequreSSL->isChecked();
    seEMailServerPort->setValue(ssl ? m_settings.EMailServerSSLPort : m_settings.EMailServerPort);
    // Only an SSL connection has a certificate to check, so the verify box is greyed out without
    // SSL. Its checked state is kept and still stored.
    cbEMailServerVerifySSL->setEnabled(ssl);
}

bool ShowOptions(TIni& settings, Prompter& prompter, const QString& settingsFileName,
                 QWidget* parent)
{
    // The dialog lives on the stack and is destroyed when this returns; the settings it edits
    // outlive it.
    TFaxOptionsForm form(settings, parent);
    form.CopyIn();
    // Cancel or the close box returns false without copying back. Only a Clear already made stays
    // in the settings.
    if (form.exec() != QDialog::Accepted)
        return false;
    form.CopyOut();
    // A failed save is reported but still returns true, because the settings in memory already
    // hold the new values.
    const Status saved = settings.SaveToFile(settingsFileName);
    if (!saved.ok())
        prompter.showError(saved.text());
    return true;
}
