#include "tests/editor/FileDialogAnswer.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace editorui {

namespace {
constexpr int kTickMs = 20;
constexpr int kGiveUpTicks = 10000 / kTickMs;

// The dialog holds the name when its field shows it and the file it would
// return is the one named (a bare name resolves in the dialog's folder, and
// a save dialog may add its default extension).
bool HoldsName(QFileDialog& dialog, const QLineEdit& field, const QString& name)
{
    if (field.text() != name)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.size() != 1)
        return false;
    const QFileInfo named(QFileInfo(name).isAbsolute() ? name : dialog.directory().filePath(name));
    const QFileInfo returned(files.first());
    const QString suffix = dialog.defaultSuffix();
    return returned == named ||
           (!suffix.isEmpty() &&
            returned == QFileInfo(named.filePath() + QLatin1Char('.') + suffix));
}

} // namespace

FileDialogAnswer::FileDialogAnswer(QString name, Prepare prepare)
    : m_name(std::move(name)), m_prepare(std::move(prepare))
{
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
    m_timer.start();
}

void FileDialogAnswer::answer()
{
    // Answer only once the dialog runs its own loop: an answer given while
    // it is still being shown would be lost.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!field || !dialog->isVisible())
        return;
    if (++m_ticks > kGiveUpTicks) {
        m_timer.stop();
        m_gaveUp = true;
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return;
    }
    if (m_prepare) {
        if (!m_prepare(*dialog))
            return;
        m_prepare = nullptr;
    }
    if (HoldsName(*dialog, *field, m_name)) {
        m_timer.stop();
        m_accepted = true;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return;
    }
    if (field->text() != m_name) {
        // Typing goes to the focused field of the active window, as the
        // user's would; the dialog leaves a focused field alone.
        dialog->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        field->clear();
        QTest::keyClicks(field, m_name);
    }
}

} // namespace editorui
