/*
 * Finds the help pages. A help context maps to a page name, and that page is looked up in a list
 * of folders, where the first folder holding the file wins.
 */
#include "about/core/UserManual.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

UserManual::UserManual(QStringList folders) : m_folders(std::move(folders)) {}

QStringList UserManual::defaultFolders(const QString& applicationDir)
{
    // For example, /opt/app/bin gives /opt/app/bin/manual and /opt/app/share/quillon2/manual, with
    // cleanPath resolving the "..".
    const QDir programDir(applicationDir);
    // An installation keeps the program in bin/ and its data in
    // share/quillon2/ beside it.
    return {QDir::cleanPath(programDir.filePath(QStringLiteral("manual"))),
            QDir::cleanPath(programDir.filePath(QStringLiteral("../share/quillon2/manual")))};
}

QString UserManual::pageForContext(int context)
{
    return context == kEditorContext ? QStringLiteral("editor.html") : QStringLiteral("index.html");
}

QString UserManual::find(const QString& page) const
{
    for (const QString& folder : m_folders) {
        const QFileInfo file(QDir(folder).filePath(page));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}
