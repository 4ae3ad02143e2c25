/*
 * Carries out the Help and About actions of one editor window. Help asks UserManual for the
 * editor's page in m_manualFolders and passes the path to the FileOpener; a missing page or a
 * failed start is reported through the Prompter. About builds a TAboutBoxDlg, gives it the same
 * opener, host facts and prompter, and fills its lines from VersionRecord. The setters replace the
 * opener, folders or facts, and they take effect from the next command on.
 */
#include "editor/ui/EditorHelpCommands.h"

#include "about/core/LinuxHostFacts.h"
#include "about/core/UserManual.h"
#include "about/core/VersionRecord.h"
#include "about/ui/TAboutBoxDlg.h"
#include "foundation/core/Prompter.h"
#include "platform/core/XdgFileOpener.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <utility>

namespace {

// Which entry of the program's version record fills which line of the box.
struct AboutField
{
    const char* property;
    const char* key;
};
// The order matters, because filling stops at the first empty value. If "Comments" is empty, then
// Comments2, WebAddress and EMailAddress are all left unset.
constexpr AboutField kAboutFields[] = {
    {"ProductName", "ProductName"},   {"Copyright", "LegalCopyright"}, {"Version", "FileVersion"},
    {"Comments1", "FileDescription"}, {"Comments2", "Comments"},       {"WebAddress", "Web"},
    {"EMailAddress", "E-Mail"},
};

// Lists every folder that was searched, one per line in native separators, so the user sees where
// the page was missing.
QString MissingManualText(const QString& page, const QStringList& folders)
{
    QStringList shown;
    for (const QString& folder : folders)
        shown << QDir::toNativeSeparators(folder);
    return QStringLiteral("The user manual could not be found: there is no %1 in\n%2")
        .arg(page, shown.join(QLatin1Char('\n')));
}

} // namespace

// Having the window as parent deletes this object along with the window. The default opener, host
// facts and manual folders are set up here until a setter replaces them.
EditorHelpCommands::EditorHelpCommands(QWidget* window, QAction* help, QAction* about,
                                       Prompter& prompter)
    : QObject(window), m_window(window), m_prompter(prompter),
      m_opener(std::make_shared<XdgFileOpener>()), m_facts(std::make_shared<LinuxHostFacts>()),
      m_manualFolders(UserManual::defaultFolders(QCoreApplication::applicationDirPath()))
{
    setObjectName(QStringLiteral("EditorHelpCommands"));
    connect(help, &QAction::triggered, this, &EditorHelpCommands::acHelpExecute);
    connect(about, &QAction::triggered, this, &EditorHelpCommands::acAboutExecute);
}

EditorHelpCommands::~EditorHelpCommands() = default;

void EditorHelpCommands::setFileOpener(std::shared_ptr<FileOpener> opener)
{
    m_opener = std::move(opener);
}

void EditorHelpCommands::setManualFolders(const QStringList& folders)
{
    m_manualFolders = folders;
}

void EditorHelpCommands::setHostFacts(std::shared_ptr<HostFacts> facts)
{
    m_facts = std::move(facts);
}

void EditorHelpCommands::acHelpExecute()
{
    const QString page = UserManual::pageForContext(UserManual::kEditorContext);
    const QString path = UserManual(m_manualFolders).find(page);
    if (path.isEmpty()) {
        m_prompter.showError(MissingManualText(page, m_manualFolders));
        return;
    }
    // The path was found but the opener reported failure, so a different message is shown from the
    // one for a missing page.
    if (!m_opener->open(path))
        m_prompter.showError(
            QStringLiteral(
                "The desktop could not open the user manual %1 (xdg-open did not start).")
                .arg(QDir::toNativeSeparators(path)));
}

void EditorHelpCommands::acAboutExecute()
{
    // A fresh dialog is made for each click. It shares the opener and facts through shared_ptr,
    // but gets the prompter only as a pointer.
    TAboutBoxDlg dialog;
    dialog.setFileOpener(m_opener);
    dialog.setHostFacts(m_facts);
    dialog.setPrompter(&m_prompter);
    // A line the record lacks ends the filling there; the box still opens.
    for (const AboutField& field : kAboutFields) {
        const QString value = VersionRecord::value(QString::fromLatin1(field.key));
        if (value.isEmpty())
            break;
        dialog.setProperty(field.property, value);
    }
    // The window is passed as the dialog's parent.
    dialog.Execute(m_window);
}
