#pragma once

#include "send/core/AdditionalParameters.h"

#include <QString>

class PrinterService;
class Prompter;
class TFaxSendProgressForm;
class TIni;

// What an editor window needs of the process around it: the one settings
// object, a way to have it written, the options dialog and the modal
// questions. The hidden main window serves every editor through it; a test
// serves one with a settings object and scripted answers of its own.
class EditorHost
{
public:
    virtual ~EditorHost() = default;

    virtual TIni& Settings() = 0;
    // Writes the settings object to the settings file.
    virtual void SaveSettings() = 0;
    // Runs the options dialog; true when the user confirmed it.
    virtual bool ShowOptions() = 0;
    virtual Prompter& prompter() = 0;

    // The process-wide services below come with the send command; a host
    // without them (a test) keeps the defaults.

    // The "Sending mail" progress window shared by all editors, if any.
    virtual TFaxSendProgressForm* sendProgress() { return nullptr; }
    // What the additional parameters dialog holds right now.
    virtual AdditionalParameters additionalParameters() const { return {}; }
    // Shows the additional parameters dialog (the "..." button).
    virtual void ShowAdditionalParameters() {}
    // The process's printers and its current printer, which the settings
    // remember; null lets the editor ask the system itself.
    virtual PrinterService* printers() { return nullptr; }
    // The per-user file that keeps where the toolbars and tool windows sit;
    // empty when the layout is not kept.
    virtual QString toolbarLayoutFile() const { return QString(); }
    // The folder that keeps the stamps, shared by every editor window;
    // empty when stamps are not kept.
    virtual QString stampsFolder() const { return QString(); }

protected:
    EditorHost() = default;
    EditorHost(const EditorHost&) = default;
    EditorHost& operator=(const EditorHost&) = default;
};
