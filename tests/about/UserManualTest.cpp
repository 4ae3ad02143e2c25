/*
 * Checks how the user manual finds its pages. It covers the order of folders searched, the default
 * folders derived from the program's folder, the page chosen for a help context, and that the
 * built program and the manual source are complete. Lookups return an absolute file path, or an
 * empty string when no folder has the page.
 */
#include "about/core/UserManual.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UserManual, FirstFolderThatHasThePageWins)
{
    QTemporaryDir root;
    const QString first = root.filePath(QStringLiteral("first"));
    const QString second = root.filePath(QStringLiteral("second"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    QFile page(QDir(second).filePath(QStringLiteral("editor.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    // Folders are searched in the given order. The page exists only in the second, so that
    // folder's absolute path is returned.
    const UserManual manual({first, second});
    EXPECT_EQ(manual.find(QStringLiteral("editor.html")), QFileInfo(page).absoluteFilePath());
    EXPECT_TRUE(manual.find(QStringLiteral("index.html")).isEmpty());
    // A folder of that name is no page.
    QDir().mkpath(QDir(first).filePath(QStringLiteral("index.html")));
    EXPECT_TRUE(manual.find(QStringLiteral("index.html")).isEmpty());
}

TEST(UserManual, BesideTheProgramThenWhereItIsInstalled)
{
    // The folder beside the program comes first, then the manual folder under the share directory
    // that sits beside bin.
    EXPECT_EQ(UserManual::defaultFolders(QStringLiteral("/opt/q/bin")),
              QStringList({QStringLiteral("/opt/q/bin/manual"),
                           QStringLiteral("/opt/q/share/quillon2/manual")}));
    EXPECT_EQ(UserManual::pageForContext(UserManual::kEditorContext),
              QStringLiteral("editor.html"));
    EXPECT_EQ(UserManual::pageForContext(0), QStringLiteral("index.html"));
}

TEST(UserManual, TheBuiltProgramHasItsManualBesideIt)
{
    // The build copies the manual next to quillon2 in the build tree.
    const UserManual manual(
        UserManual::defaultFolders(QStringLiteral(QUILLON_BINARY_DIR "/app/ui")));
    for (const char* page : {"index.html", "editor.html"})
        EXPECT_FALSE(manual.find(QString::fromLatin1(page)).isEmpty()) << page;
}

TEST(UserManual, EveryLinkBetweenItsPagesLeadsToAPage)
{
    const QDir source(QStringLiteral(QUILLON_SOURCE_DIR "/doc/manual"));
    const QStringList pages = source.entryList({QStringLiteral("*.html")});
    ASSERT_TRUE(pages.contains(UserManual::pageForContext(UserManual::kEditorContext)));
    // Captures a link target up to a quote or hash, so fragments are stripped. Targets containing
    // a colon, like scheme links, and pure "#" anchors do not match.
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\":#]+)[\"#]"));
    for (const QString& page : pages) {
        QFile file(source.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            // Targets are checked relative to the manual's source folder.
            EXPECT_TRUE(source.exists(target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
}
