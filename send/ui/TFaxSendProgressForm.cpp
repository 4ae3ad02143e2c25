#include "send/ui/TFaxSendProgressForm.h"

#include "i18n/ui/LanguageController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 260;
} // namespace

TFaxSendProgressForm::TFaxSendProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    // The language controller finds the window and its texts by these names.
    setObjectName(QStringLiteral("FaxSendProgressForm"));
    setWindowTitle(QStringLiteral("Sending mail"));
    setModal(false);
    Label1 = new QLabel(QStringLiteral("Process:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The list is known to assistive tools by its label, in every language.
    Label1->setBuddy(Memo1);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Memo1);
    setFixedSize(kWidth, kHeight);
    // Owned by the window; keeps its texts in the language in force, also
    // when the window is made after a switch.
    new LanguageController(this, QStringLiteral("FaxSendProgressForm"));
}

QStringList TFaxSendProgressForm::statusLines() const
{
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFaxSendProgressForm::addStatus(const QString& text)
{
    Memo1->appendPlainText(text);
}

void TFaxSendProgressForm::showEvent(QShowEvent* event)
{
    Memo1->clear();
    centreOnScreen();
    QDialog::showEvent(event);
}

void TFaxSendProgressForm::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
