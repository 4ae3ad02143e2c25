#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Prompter;
class QWidget;
class TFaxEditForm;
class TFaxHideForm;

// A start of the desktop program in a folder of its own: the shipped language
// files lie beside the "executable", the settings file names the language,
// and the command line asks for an empty document. Every window is opened the
// way the program opens it, so a window that the program makes without its
// language controller, or before its texts can be found, shows up here.
class ProgramStart
{
public:
    ProgramStart(int languageId, Prompter& prompter);
    ~ProgramStart();

    bool ok() const { return m_hidden != nullptr; }
    TFaxHideForm& hidden() { return *m_hidden; }
    // The editor window the command line "--new" opened.
    TFaxEditForm& editor();

private:
    QTemporaryDir m_root;
    QByteArray m_oldConfigHome;
    std::unique_ptr<TFaxHideForm> m_hidden;
};

// One window of the program as a user meets it, and how the program opens it.
struct ProgramWindow
{
    QString section; // the language file section that translates it
    QString name;    // for messages and screenshot files
    // Opens the window through the program and calls `look` while it is on
    // screen; modal dialogs are then cancelled.
    std::function<void(ProgramStart&, const std::function<void(QWidget&)>& look)> open;
};

// Every window of the program that has texts of its own.
const QList<ProgramWindow>& programWindows();

// Runs `open`, which shows a modal dialog and waits for it to end, and calls
// `look` with the dialog once it is on screen; the dialog is then rejected.
// Works nested: `look` may open the next modal dialog the same way. False
// when no new modal dialog appeared.
bool whileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& look);
