#pragma once

#include "editor/ui/EditorHost.h"
#include "foundation/core/Prompter.h"
#include "settings/core/TIni.h"

// An editor window's host for benchmarks: default settings that are never
// saved, and every question answered with Cancel, so that nothing waits for
// a user.
class BenchEditorHost : public EditorHost
{
public:
    TIni& Settings() override { return m_settings; }
    void SaveSettings() override {}
    bool ShowOptions() override { return false; }
    Prompter& prompter() override { return m_prompter; }

private:
    class CancellingPrompter : public Prompter
    {
    public:
        Answer ask(Icon, Buttons, const QString&) override { return Answer::Cancel; }
    };

    TIni m_settings;
    CancellingPrompter m_prompter;
};
