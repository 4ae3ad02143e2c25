#pragma once

#include "editor/ui/EditorHost.h"
#include "editor/ui/TFaxEditForm.h"
#include "settings/core/TIni.h"
#include "tests/support/ScriptedPrompter.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <vector>

class PageView;

namespace editorui {

// Serves one editor window in a test: its own settings object, scripted
// answers, and counts of what the editor asked of the process.
class TestEditorHost : public EditorHost
{
public:
    TIni& Settings() override { return settings; }
    void SaveSettings() override { ++settingsSaves; }
    bool ShowOptions() override
    {
        ++optionsShown;
        return false;
    }
    Prompter& prompter() override { return prompts; }
    TFaxSendProgressForm* sendProgress() override { return progress; }
    QString toolbarLayoutFile() const override { return layoutFile; }
    QString stampsFolder() const override { return stampsDir; }

    TIni settings;
    // The shared "Sending mail" window, when a test wants one.
    TFaxSendProgressForm* progress = nullptr;
    ScriptedPrompter prompts;
    int settingsSaves = 0;
    int optionsShown = 0;
    // Where the editors keep their toolbar layout (in the test's folder).
    QString layoutFile;
    // Where the editors keep their stamps; empty: none kept.
    QString stampsDir;
};

// One page of a test TIFF file and how it is stored.
struct TiffTestPage
{
    // Format_Mono (index 0 white), Format_Grayscale8 or Format_RGB32.
    QImage image;
    uint16_t compression = COMPRESSION_NONE;
    int dpi = 200;
    // The vertical resolution when it differs (a fax "normal" page); 0: dpi.
    int dpiY = 0;
};

// Writes a multi-page TIFF with libtiff; fails the test on error.
void WriteTestTiff(const QString& path, const std::vector<TiffTestPage>& pages);
// A white 1-bit page with a black bar across its top rows.
QImage BilevelPage(int width, int height);
// A white 1-bit page (index 0 white).
QImage WhiteMono(QSize size);
QImage GreyPage(int width, int height);
QImage ColourPage(int width, int height);
// The four pages of the mixed test document: G4, LZW grey, plain colour,
// PackBits 1-bit.
std::vector<TiffTestPage> MixedDocument();

// Puts an opaque black square layer over the page; the view then counts as
// changed.
void AddBlackLayer(PageView& view, QSize size, QPoint position);

// Runs the event loop until the condition holds or the time is up.
template <typename Condition> bool WaitFor(Condition condition, int timeoutMs = 5000);

// Base of the editor window tests: a temporary folder of its own that the
// process takes as its temporary folder (so "ours" and "the user's" files can
// both be made), a host, and at most one editor window.
class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file directly in the temporary folder: the editor takes it over.
    QString spoolPath(const QString& name) const;
    // A file in a folder of the user's: the editor leaves it alone.
    QString userPath(const QString& name) const;

    // Creates an editor, opens the document and waits for the start-up load.
    TFaxEditForm& openEditor(const QString& path);
    void closeEditor();

    // Sends go to a test SMTP server on the loopback at that port, from a
    // reply address and card of the tests.
    void useSmtpServer(quint16 port);
    // The editor's sends go to a gateway address of the tests' own (the
    // build's may be the placeholder, which no send accepts) and end without
    // the long wait after success.
    static void readyToSend(TFaxEditForm& editor);

    TestEditorHost host;
    QPointer<TFaxEditForm> form;

private:
    QTemporaryDir m_base;
    QByteArray m_savedTmpDir;
    bool m_hadTmpDir = false;
};

} // namespace editorui

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

template <typename Condition> bool editorui::WaitFor(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
