#pragma once

#include <QString>
#include <QStringList>

// The user manual: HTML pages that come with the program. It is looked for
// beside the program first (a build tree, or a copy unpacked anywhere), then
// where an installation puts shared data.
class UserManual
{
public:
    // The page that explains the editor window, the one its Help command
    // opens (help context 10).
    static constexpr int kEditorContext = 10;

    explicit UserManual(QStringList folders);
    // The folders for a program that runs from applicationDir.
    static QStringList defaultFolders(const QString& applicationDir);

    // The file name of the page for a help context; the contents page for
    // contexts without a page of their own.
    static QString pageForContext(int context);

    // The full path of a page, or empty when no folder has it.
    QString find(const QString& page) const;
    QStringList folders() const { return m_folders; }

private:
    QStringList m_folders;
};
