#pragma once

#include <QFileDialog>
#include <QString>
#include <QTimer>

#include <functional>

namespace editorui {

// Answers the next modal file dialog as a user would: types a name into its
// name field and accepts it. The dialog lists its folder on a thread of its
// own and, while its window is not the active one, rewrites the name field
// whenever that listing changes the selection; on a busy machine this can
// wipe out a name typed before the listing is done, and accepting then only
// leaves the dialog open in another folder. So the name is typed again until
// the dialog holds it, and only then accepted. After ten seconds the dialog
// is cancelled, so that a test fails instead of waiting for ever.
class FileDialogAnswer
{
public:
    // What the test does in the dialog before the name is typed: called on
    // every tick until it returns true (a file list still being read, say).
    using Prepare = std::function<bool(QFileDialog&)>;

    explicit FileDialogAnswer(QString name, Prepare prepare = {});

    bool accepted() const { return m_accepted; }
    bool gaveUp() const { return m_gaveUp; }

private:
    void answer();

    const QString m_name;
    Prepare m_prepare;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_accepted = false;
    bool m_gaveUp = false;
};

} // namespace editorui
