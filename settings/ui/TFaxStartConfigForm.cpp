/*
 * Runs the start wizard: five pages in a stacked widget, each a QWidget whose object name is one
 * of kPageNames, with a picture on the left and Import, Prev, Next and Cancel below. Navigation
 * goes by the name of the active page, and the EmailServer2 page is skipped when the e-mail client
 * relay is chosen. Each time the dialog is shown, it refills the controls from the shared TIni and
 * goes back to the language page. Picking a language switches the program language at once. Only
 * an accepted end, routed through done, stores the controls back into the settings. Import
 * replaces the settings from pasted text and then refills the controls.
 */
#include "settings/ui/TFaxStartConfigForm.h"

#include "crypto/core/CryptoUtils.h"
#include "foundation/core/Prompter.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/ui/LanguageController.h"
#include "settings/core/TIni.h"
#include "settings/ui/TFaxOptionsForm.h"
#include "settings/ui/TFaxStartConfigFTForm.h"
#include "settings/ui/WizardPicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

// Must follow the order of the addWidget calls in the constructor, because ShowPage turns a name
// into a stack index with indexOf.
const QStringList TFaxStartConfigForm::kPageNames{
    QStringLiteral("SelLang"), QStringLiteral("ClientInfo"), QStringLiteral("EmailServer1"),
    QStringLiteral("EmailServer2"), QStringLiteral("Finish")};

namespace {
// Characters the fax geometry list shows without opening it.
constexpr int kFaxGeometryListChars = 20;

// The same names as kPageNames. Each page gets one as its object name, which ActivePageName reads
// back.
const QString kSelLang = QStringLiteral("SelLang");
const QString kClientInfo = QStringLiteral("ClientInfo");
const QString kEmailServer1 = QStringLiteral("EmailServer1");
const QString kEmailServer2 = QStringLiteral("EmailServer2");
const QString kFinish = QStringLiteral("Finish");

constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;
constexpr int kInitialPort = 25;
// The relay that hands the message to the user's e-mail client needs no
// server of ours.
constexpr int kMailClientRelay = 0;
// The page stack has this fixed width, which is why the fax geometry list on the last page is kept
// narrow.
constexpr int kPageWidth = 380;

template <typename T> T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const char* text, QWidget* buddy = nullptr)
{
    auto* result = named<QLabel>(parent, name);
    result->setText(QString::fromUtf8(text));
    result->setBuddy(buddy);
    return result;
}

// Bold and word-wrapped, so a long translated heading breaks inside the fixed page width.
QLabel* heading(QWidget* parent, const char* name, const char* text)
{
    QLabel* result = label(parent, name, text);
    QFont font = result->font();
    font.setBold(true);
    result->setFont(font);
    result->setWordWrap(true);
    return result;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* result = named<QPushButton>(parent, name);
    result->setText(QString::fromUtf8(caption));
    result->setAutoDefault(false);
    return result;
}

// Builds an unparented page holding its heading, then an empty form layout handed back through
// form for the caller to fill, then a stretch that keeps the rows at the top. The stack takes
// ownership when the page is added.
QWidget* page(const QString& name, QLabel* (*makeHeading)(QWidget*), QFormLayout*& form)
{
    auto* result = new QWidget;
    result->setObjectName(name);
    auto* layout = new QVBoxLayout(result);
    layout->addWidget(makeHeading(result));
    form = new QFormLayout;
    layout->addLayout(form);
    layout->addStretch();
    return result;
}

} // namespace

TFaxStartConfigForm::TFaxStartConfigForm(TIni& settings, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_prompter(prompter)
{
    setObjectName(QStringLiteral("FaxStartConfigForm"));
    setWindowTitle(QStringLiteral("Quillon2 Start Configuration"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Image1 = named<QLabel>(this, "Image1");
    Image1->setPixmap(WizardPicture::paint());
    Image1->setFixedSize(WizardPicture::kSize);

    NB = named<QStackedWidget>(this, "NB");
    NB->addWidget(buildSelLangPage());
    NB->addWidget(buildClientInfoPage());
    NB->addWidget(buildEmailServer1Page());
    NB->addWidget(buildEmailServer2Page());
    NB->addWidget(buildFinishPage());
    NB->setFixedWidth(kPageWidth);

    auto* separator = named<QFrame>(this, "Bevel1");
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(NB);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(separator);
    layout->addLayout(buildButtons());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectHandlers();
    NBPageChanged();
    // The language list is filled from the language manager, not translated.
    new LanguageController(this, QStringLiteral("FaxStartConfigForm"),
                           {QStringLiteral("ComboBox1.items")});
}

TFaxStartConfigForm::~TFaxStartConfigForm() = default;

QWidget* TFaxStartConfigForm::buildSelLangPage()
{
    QFormLayout* form = nullptr;
    QWidget* result = page(
        kSelLang,
        [](QWidget* p) {
            return heading(p, "Label1", "Welcome to wizard starting configuration!");
        },
        form);
    ComboBox1 = named<QComboBox>(result, "ComboBox1");
    form->addRow(label(result, "Label2", "Select program language:", ComboBox1));
    // The list sits on its own row under its label, so it spans the full page width.
    form->addRow(ComboBox1);
    return result;
}

QWidget* TFaxStartConfigForm::buildClientInfoPage()
{
    QFormLayout* form = nullptr;
    QWidget* result = page(
        kClientInfo, [](QWidget* p) { return heading(p, "Label3", "Enter client information:"); },
        form);
    edCardName = named<QLineEdit>(result, "edCardName");
    edCardPasswordHash = named<QLineEdit>(result, "edCardPasswordHash");
    edCardPasswordHash->setEchoMode(QLineEdit::Password);
    edReplyAddress = named<QLineEdit>(result, "edReplyAddress");
    form->addRow(label(result, "lbCardName", "Card number:", edCardName), edCardName);
    form->addRow(label(result, "lbCardPasswordHash", "PIN:", edCardPasswordHash),
                 edCardPasswordHash);
    form->addRow(label(result, "lbReplyAddress", "Reply address:", edReplyAddress), edReplyAddress);
    return result;
}

QWidget* TFaxStartConfigForm::buildEmailServer1Page()
{
    QFormLayout* form = nullptr;
    QWidget* result = page(
        kEmailServer1,
        [](QWidget* p) { return heading(p, "Label6", "Choose your EMail Relay type:"); }, form);
    cbEMailSendMethod = named<QComboBox>(result, "cbEMailSendMethod");
    // The same three relays in the same order as the options dialog. Index 0 is kMailClientRelay,
    // the one that skips the server page.
    cbEMailSendMethod->addItems({QStringLiteral("Email client"), QStringLiteral("Internal"),
                                 QStringLiteral("Email client (file)")});
    form->addRow(label(result, "lbEMailSendMethod", "Relay type:", cbEMailSendMethod),
                 cbEMailSendMethod);
    return result;
}

QWidget* TFaxStartConfigForm::buildEmailServer2Page()
{
    QFormLayout* form = nullptr;
    QWidget* result = page(
        kEmailServer2,
        [](QWidget* p) { return heading(p, "Label5", "Enter EMail configuration information:"); },
        form);
    edEMailServer = named<QLineEdit>(result, "edEMailServer");
    seEMailServerPort = named<QSpinBox>(result, "seEMailServerPort");
    seEMailServerPort->setRange(kMinPort, kMaxPort);
    seEMailServerPort->setValue(kInitialPort);
    cbEMailServerRequreSSL = named<QCheckBox>(result, "cbEMailServerRequreSSL");
    cbEMailServerRequreSSL->setText(QStringLiteral("SSL"));
    cbEMailAuth = named<QCheckBox>(result, "cbEMailAuth");
    cbEMailAuth->setText(QStringLiteral("Auth on email server"));
    edEMailName = named<QLineEdit>(result, "edEMailName");
    edEMailPass = named<QLineEdit>(result, "edEMailPass");
    edEMailPass->setEchoMode(QLineEdit::Password);
    lbEMailName = label(result, "lbEMailName", "Name:", edEMailName);
    lbEMailPass = label(result, "lbEMailPass", "Password:", edEMailPass);

    // This page has no verify box, so StoreToSettings leaves EMailServerVerifySSL as it was.
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(seEMailServerPort);
    portRow->addWidget(cbEMailServerRequreSSL);
    portRow->addStretch();
    form->addRow(label(result, "lbEMailServer", "Host Name or IP email server:", edEMailServer),
                 edEMailServer);
    form->addRow(label(result, "lbEMailServerPort", "Email server port:", seEMailServerPort),
                 portRow);
    form->addRow(cbEMailAuth);
    form->addRow(lbEMailName, edEMailName);
    form->addRow(lbEMailPass, edEMailPass);
    return result;
}

QWidget* TFaxStartConfigForm::buildFinishPage()
{
    QFormLayout* form = nullptr;
    QWidget* result = page(
        kFinish,
        [](QWidget* p) {
            return heading(p, "Label4",
                           "Wizard starting configuration complete!\n"
                           "Open any document and print it to \"Fax Printer\"!");
        },
        form);
    // The fax geometry is asked here because a fax server that receives pages
    // of another shape resizes them, which the user should decide on once.
    cbFaxGeometry = named<QComboBox>(result, "cbFaxGeometry");
    cbFaxGeometry->addItems({QStringLiteral("As the pages are"),
                             QStringLiteral("Fax, fine (204 x 196 dpi)"),
                             QStringLiteral("Fax, normal (204 x 98 dpi)")});
    // The page has a fixed width: a list as wide as its longest entry would
    // squeeze its label away in languages with long words.
    cbFaxGeometry->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With AdjustToMinimumContentsLengthWithIcon, the list asks for room for only 20 characters,
    // whatever its entries hold.
    cbFaxGeometry->setMinimumContentsLength(kFaxGeometryListChars);
    form->addRow(label(result, "lbFaxGeometry", "Fax pages:", cbFaxGeometry), cbFaxGeometry);
    return result;
}

QLayout* TFaxStartConfigForm::buildButtons()
{
    btFromText = button(this, "btFromText", "Import");
    btPrev = button(this, "btPrev", "Prev");
    btNext = button(this, "btNext", "Next");
    // Only Next is default; button turns auto-default off on the others, so Enter moves forward.
    btNext->setDefault(true);
    btCancel = button(this, "btCancel", "Cancel");
    auto* row = new QHBoxLayout;
    row->addWidget(btFromText);
    row->addStretch();
    row->addWidget(btPrev);
    row->addWidget(btNext);
    row->addWidget(btCancel);
    return row;
}

void TFaxStartConfigForm::connectHandlers()
{
    connect(btPrev, &QPushButton::clicked, this, &TFaxStartConfigForm::btPrevClick);
    connect(btNext, &QPushButton::clicked, this, &TFaxStartConfigForm::btNextClick);
    connect(btCancel, &QPushButton::clicked, this, &TFaxStartConfigForm::btCancelClick);
    connect(btFromText, &QPushButton::clicked, this, &TFaxStartConfigForm::btFromTextClick);
    // Every page change updates the Prev button.
    connect(NB, &QStackedWidget::currentChanged, this, &TFaxStartConfigForm::NBPageChanged);
    // Only a choice of the user switches the language, not the filling of the list.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
            &TFaxStartConfigForm::ComboBox1Change);
    // toggled, not clicked: a state set from the settings runs the handler
    // just as a click does.
    connect(cbEMailAuth, &QCheckBox::toggled, this, &TFaxStartConfigForm::cbEMailAuthClick);
    connect(cbEMailServerRequreSSL, &QCheckBox::toggled, this,
            &TFaxStartConfigForm::cbEMailServerRequreSSLClick);
}

void TFaxStartConfigForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFaxStartConfigForm::FormShow()
{
    FillFromSettings();
    ShowPage(kSelLang);
    FillLanguageList();
    cbEMailAuthClick();
}

void TFaxStartConfigForm::FillLanguageList()
{
    // Each item's data holds the language id, which SelectCurrentLanguage and ComboBox1Change read
    // back.
    const LanguageManager& languages = LanguageManager::instance();
    // Cleared first because FormShow runs on every show and would otherwise add the languages
    // again.
    ComboBox1->clear();
    for (int i = 0; i < languages.languageCount(); ++i)
        ComboBox1->addItem(languages.languageName(i), languages.languageId(i));
    SelectCurrentLanguage();
}

void TFaxStartConfigForm::SelectCurrentLanguage()
{
    // findData gives -1 when the current language is not listed, and then no item is selected.
    ComboBox1->setCurrentIndex(ComboBox1->findData(LanguageManager::instance().currentLanguage()));
}

void TFaxStartConfigForm::FillFromSettings()
{
    const TIni& s = m_settings;
    edEMailName->setText(s.EMailName);
    edEMailServer->setText(s.EMailServer);
    // Uses the SSL box's old state, since the box is only updated at the end. If the stored flag
    // differs, that setChecked toggles the box and the handler puts in the matching stored port.
    seEMailServerPort->setValue(cbEMailServerRequreSSL->isChecked() ? s.EMailServerSSLPort
                                                                    : s.EMailServerPort);
    edEMailPass->setText(s.EMailPass);
    cbEMailAuth->setChecked(s.EMailAuth);
    edCardName->setText(s.CardName);
    edCardPasswordHash->setText(TFaxOptionsForm::kPinPlaceholder);
    edReplyAddress->setText(s.ReplyAddress);
    const int relay = s.EMailSendMethod;
    // EMailSendMethod is a quint8 and can never be negative, so only the upper bound is checked;
    // an unknown relay shows no item.
    cbEMailSendMethod->setCurrentIndex(relay < cbEMailSendMethod->count() ? relay : -1);
    cbFaxGeometry->setCurrentIndex(s.FaxGeometry);
    // Last: a change runs the handler, which shows the port of the SSL setting.
    cbEMailServerRequreSSL->setChecked(s.EMailServerRequreSSL);
}

void TFaxStartConfigForm::StoreToSettings()
{
    TIni& s = m_settings;
    // The SSL flag picks which stored port receives the box value; the other port keeps its value.
    const bool ssl = cbEMailServerRequreSSL->isChecked();
    s.EMailName = edEMailName->text();
    s.EMailServer = edEMailServer->text();
    if (ssl)
        s.EMailServerSSLPort = seEMailServerPort->value();
    else
        s.EMailServerPort = seEMailServerPort->value();
    s.EMailPass = edEMailPass->text();
    s.EMailAuth = cbEMailAuth->isChecked();
    s.CardName = edCardName->text();
    const QString pin = edCardPasswordHash->text();
    if (pin != TFaxOptionsForm::kPinPlaceholder) {
        QString digest;
        // A hash that fails stores an empty digest.
        s.CardPasswordHash = HashString(HASH_MD5, pin, digest) == HASH_OK ? digest : QString();
    }
    s.ReplyAddress = edReplyAddress->text();
    // No relay chosen (a stored value the list does not know): keep it.
    if (cbEMailSendMethod->currentIndex() >= 0)
        s.EMailSendMethod = static_cast<quint8>(cbEMailSendMethod->currentIndex());
    s.EMailServerRequreSSL = ssl;
    // Taken from the language manager, so a LanguageID brought in by Import is replaced by the
    // language actually in use.
    s.LanguageID = LanguageManager::instance().currentLanguage();
    if (cbFaxGeometry->currentIndex() >= 0)
        s.FaxGeometry = cbFaxGeometry->currentIndex();
}

void TFaxStartConfigForm::ImportText(const QStringList& lines)
{
    // LoadFromStrings replaces every field, with keys missing from the text taking their defaults,
    // and the controls are then refilled. The current page and the language list stay as they are.
    m_settings.LoadFromStrings(lines);
    FillFromSettings();
}

QString TFaxStartConfigForm::ActivePageName() const
{
    // The object name of the current page, one of kPageNames.
    return NB->currentWidget()->objectName();
}

void TFaxStartConfigForm::ShowPage(const QString& name)
{
    NB->setCurrentIndex(kPageNames.indexOf(name));
}

bool TFaxStartConfigForm::RelayNeedsServer() const
{
    // An unknown relay (index -1) counts as needing a server, so its server page is shown.
    return cbEMailSendMethod->currentIndex() != kMailClientRelay;
}

void TFaxStartConfigForm::btNextClick()
{
    const QString current = ActivePageName();
    // Example: on EmailServer1 with Email client chosen, Next goes straight to Finish. On Finish,
    // Next accepts the wizard, and done then stores the settings.
    if (current == kSelLang)
        ShowPage(kClientInfo);
    else if (current == kClientInfo)
        ShowPage(kEmailServer1);
    else if (current == kEmailServer1)
        ShowPage(RelayNeedsServer() ? kEmailServer2 : kFinish);
    else if (current == kEmailServer2)
        ShowPage(kFinish);
    else
        accept();
}

void TFaxStartConfigForm::btPrevClick()
{
    const QString current = ActivePageName();
    // Mirrors btNextClick, including the skip of EmailServer2. SelLang has no earlier page, and
    // Prev is disabled there.
    if (current == kClientInfo)
        ShowPage(kSelLang);
    else if (current == kEmailServer1)
        ShowPage(kClientInfo);
    else if (current == kEmailServer2)
        ShowPage(kEmailServer1);
    else if (current == kFinish)
        ShowPage(RelayNeedsServer() ? kEmailServer2 : kEmailServer1);
}

void TFaxStartConfigForm::NBPageChanged()
{
    btPrev->setEnabled(ActivePageName() != kSelLang);
    // Next stays enabled on every page, because on Finish it accepts.
    btNext->setEnabled(true);
}

void TFaxStartConfigForm::ComboBox1Change(int index)
{
    // The relay and geometry choices are read before the switch and set back after it, so they
    // survive whatever the switch does to those lists.
    const int relay = cbEMailSendMethod->currentIndex();
    const int geometry = cbFaxGeometry->currentIndex();
    LanguageManager& languages = LanguageManager::instance();
    const Status switched = languages.setCurrentLanguage(ComboBox1->itemData(index).toInt());
    if (!switched.ok()) {
        // On failure the list goes back to the language still in use, and the error is shown.
        SelectCurrentLanguage();
        m_prompter.showError(switched.text());
    }
    // LanguageID follows the language in use either way, so a failed switch leaves it matching the
    // list.
    if (m_settings.LanguageID != languages.currentLanguage())
        m_settings.LanguageID = languages.currentLanguage();
    cbEMailSendMethod->setCurrentIndex(relay);
    cbFaxGeometry->setCurrentIndex(geometry);
}

void TFaxStartConfigForm::cbEMailAuthClick()
{
    const bool auth = cbEMailAuth->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(lbEMailName), static_cast<QWidget*>(edEMailName),
                            static_cast<QWidget*>(lbEMailPass), static_cast<QWidget*>(edEMailPass)})
        widget->setEnabled(auth);
}

void TFaxStartConfigForm::cbEMailServerRequreSSLClick()
{
    // Shows the stored port for the new kind and discards what was typed. This page has no verify
    // box to enable.
    seEMailServerPort->setValue(cbEMailServerRequreSSL->isChecked() ? m_settings.EMailServerSSLPort
                                                                    : m_settings.EMailServerPort);
}

void TFaxStartConfigForm::btCancelClick()
{
    // Only Yes leaves the wizard; No keeps it open on the same page.
    const Prompter::Answer answer =
        m_prompter.ask(Prompter::Icon::Question, Prompter::Buttons::YesNo,
                       LangConst(QStringLiteral("SStartConfigExit")));
    if (answer == Prompter::Answer::Yes)
        reject();
}

void TFaxStartConfigForm::btFromTextClick()
{
    // The import dialog is modal over the wizard. Cancel there leaves the settings as they were.
    TFaxStartConfigFTForm import(m_prompter, this);
    if (import.exec() == QDialog::Accepted)
        ImportText(import.Lines());
}

void TFaxStartConfigForm::keyPressEvent(QKeyEvent* event)
{
    // Escape asks like Cancel; only the close box leaves without a question.
    if (event->key() == Qt::Key_Escape) {
        // Accepted and returned early, so QDialog's own Escape handling, which would reject at
        // once, never runs.
        event->accept();
        btCancelClick();
        return;
    }
    // Other keys keep the dialog's usual handling, such as Enter pressing the default Next button.
    QDialog::keyPressEvent(event);
}

void TFaxStartConfigForm::done(int result)
{
    // Every accepted end passes here, whether from Next on Finish or elsewhere, so the settings
    // are stored on accept. Rejects, the close box among them, store nothing.
    if (result == QDialog::Accepted)
        StoreToSettings();
    QDialog::done(result);
}

bool RunStartWizard(TIni& settings, Prompter& prompter, QWidget* parent)
{
    TFaxStartConfigForm wizard(settings, prompter, parent);
    // True on an accepted end, when the settings in memory hold the wizard's values. No file is
    // written here.
    return wizard.exec() == QDialog::Accepted;
}
