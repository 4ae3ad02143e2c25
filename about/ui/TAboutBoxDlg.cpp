/*
 * Keeps the product texts, the AuthorsButton choice and three replaceable collaborators: host
 * facts, link opener and prompter. CreateForm builds a TAboutBox from them, starts its system
 * panel and copies the texts into its labels. Execute runs that form modally and destroys it when
 * it returns.
 */
#include "about/ui/TAboutBoxDlg.h"

#include "about/core/LinuxHostFacts.h"
#include "about/core/SystemPanelText.h"
#include "about/ui/TAboutBox.h"
#include "platform/core/XdgFileOpener.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <utility>

TAboutBoxDlg::TAboutBoxDlg(QObject* parent)
    : QObject(parent), m_facts(std::make_shared<LinuxHostFacts>()),
      m_opener(std::make_shared<XdgFileOpener>())
{
}

TAboutBoxDlg::~TAboutBoxDlg() = default;

void TAboutBoxDlg::setHostFacts(std::shared_ptr<HostFacts> facts)
{
    m_facts = std::move(facts);
}

void TAboutBoxDlg::setFileOpener(std::shared_ptr<FileOpener> opener)
{
    m_opener = std::move(opener);
}

// Kept as a plain pointer and handed to each form as it is; this object never deletes it.
void TAboutBoxDlg::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

std::unique_ptr<TAboutBox> TAboutBoxDlg::CreateForm(QWidget* parent) const
{
    auto form = std::make_unique<TAboutBox>(m_opener, m_prompter, parent);
    // Called before the texts are set, so the processor measurement starts while the rest of the
    // form is still being filled.
    form->fillSystemPanel(m_facts);
    form->ProductName->setText(ProductName);
    form->Version->setText(Version);
    form->Copyright->setText(Copyright);
    form->Comments1->setText(Comments1);
    form->Comments2->setText(Comments2);
    // With no application icon the label keeps no pixmap; otherwise the pixmap is sized to the
    // label's current size.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        form->ProgramIcon->setPixmap(icon.pixmap(form->ProgramIcon->size()));
    form->setWindowIcon(icon);
    form->setWindowTitle(SystemPanelText::AboutCaption(ProductName));
    form->WebAddress->setText(WebAddress);
    form->EMailAddress->setText(EMailAddress);
    form->Button2->setVisible(AuthorsButton);
    return form;
}

bool TAboutBoxDlg::Execute(QWidget* parent)
{
    // The unique_ptr destroys the form as soon as exec() returns, whatever the result.
    const std::unique_ptr<TAboutBox> form = CreateForm(parent);
    return form->exec() == QDialog::Accepted;
}
