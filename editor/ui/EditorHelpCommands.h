#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class FileOpener;
class HostFacts;
class Prompter;
class QAction;
class QWidget;

// The Help menu of an editor window: Help opens the editor's page of the
// user manual in the desktop's browser, About shows the about box.
class EditorHelpCommands : public QObject
{
    Q_OBJECT

public:
    EditorHelpCommands(QWidget* window, QAction* help, QAction* about, Prompter& prompter);
    ~EditorHelpCommands() override;

    // How pages and links are opened (xdg-open unless a test says otherwise).
    void setFileOpener(std::shared_ptr<FileOpener> opener);
    // Where the manual is looked for (beside the program, then installed).
    void setManualFolders(const QStringList& folders);
    // The computer the about box describes (this one unless a test says
    // otherwise).
    void setHostFacts(std::shared_ptr<HostFacts> facts);

    void acHelpExecute();
    void acAboutExecute();

private:
    QWidget* m_window;
    Prompter& m_prompter;
    std::shared_ptr<FileOpener> m_opener;
    std::shared_ptr<HostFacts> m_facts;
    QStringList m_manualFolders;
};
