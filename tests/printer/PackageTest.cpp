/*
 * Builds the Debian package with CPack from the build tree into a temporary folder, unpacks it
 * with dpkg-deb into a scratch root, and checks that each expected file is there with the expected
 * permission bits. RunTool runs each external tool with merged output under one shared timeout,
 * and ModeOf reads permission bits without following links. The test is skipped when cpack,
 * dpkg-deb or dpkg-shlibdeps is not on the PATH. At the end it checks the control information
 * printed by dpkg-deb -I for dependency and maintainer-script entries.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>

namespace {

// Upper bound in milliseconds for any single tool run, four minutes, long enough for cpack to
// build the whole package.
constexpr int kPackageMs = 240000;

struct ToolRun
{
    bool ok = false;
    QString output;
};

ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merged channels put stderr into output, so a tool's error text ends up in the assertion
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(kPackageMs);
    ToolRun run;
    run.output = QString::fromLocal8Bit(process.readAll());
    // A run counts as good only when it finished within kPackageMs, exited normally and returned
    // code 0; a crash or timeout fails even with code 0.
    run.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

mode_t ModeOf(const QString& path)
{
    struct stat info
    {
    };
    // lstat describes a link itself, not its target; the 07777 mask keeps the permission, setuid,
    // setgid and sticky bits and drops the file type, so a regular rw-r--r-- file gives 0644. A
    // path that cannot be read gives 0, which never equals the nonzero modes checked below.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The Debian package, made with CPack from this build and unpacked into a
// scratch root: everything a user and an administrator need is in it, in its
// place, with the rights the scheduler insists on.
TEST(DebianPackage, HoldsTheProgramsThePrinterAndTheDesktopFiles)
{
    for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "Skipped: " << tool << " is missing (packages cmake, dpkg-dev)";
    }
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const ToolRun cpack =
        RunTool(QStringLiteral("cpack"),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 QStringLiteral(QUILLON_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                 work.path()});
    ASSERT_TRUE(cpack.ok) << cpack.output.toStdString();
    const QStringList packages = QDir(work.path()).entryList({QStringLiteral("*.deb")});
    // Exactly one .deb must appear in the output folder; with none or several, the cpack log
    // explains why.
    ASSERT_EQ(packages.size(), 1) << cpack.output.toStdString();
    const QString package = work.filePath(packages.first());

    const QString root = work.filePath(QStringLiteral("root"));
    // Extraction puts the file tree under root without running any maintainer script.
    ASSERT_TRUE(RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, root}).ok);
    const ToolRun listing = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), package});
    std::cout << "[ files    ] " << packages.first().toStdString() << "\n"
              << listing.output.toStdString();

    // Files under the install prefix are found below root plus that prefix; the last two entries
    // lie outside the prefix and are joined to root directly.
    const QString prefix = root + QStringLiteral(QUILLON_INSTALL_PREFIX);
    struct Expected
    {
        QString path;
        mode_t mode; // 0: any
    };
    const Expected expected[] = {
        {prefix + QStringLiteral("/bin/quillon2"), 0755},
        {prefix + QStringLiteral("/bin/quillon2-send"), 0755},
        {prefix + QStringLiteral("/bin/quillon2-printer-agent"), 0755},
        {prefix + QStringLiteral("/bin/russian.lng"), 0},
        {prefix + QStringLiteral("/lib/cups/backend/quillon2"), 0700},
        {prefix + QStringLiteral("/share/ppd/quillon2/quillon2-fax.ppd"), 0644},
        {prefix + QStringLiteral("/share/applications/quillon2.desktop"), 0644},
        {prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/quillon2.svg"), 0644},
        {prefix + QStringLiteral("/share/metainfo/net.vornik.quillon2.metainfo.xml"), 0644},
        {prefix + QStringLiteral("/share/quillon2/manual"), 0},
        {root + QStringLiteral(QUILLON_SYSCONF_DIR "/xdg/autostart/quillon2-printer-agent.desktop"),
         0644},
        {root + QStringLiteral(QUILLON_SYSTEM_SETTINGS), 0644},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path.toStdString());
        EXPECT_TRUE(QFileInfo::exists(e.path));
        // Entries with mode 0, the language file and the manual folder, are checked for presence
        // only.
        if (e.mode != 0) {
            EXPECT_EQ(ModeOf(e.path), e.mode);
        }
    }

    // -I prints the control fields and the names of the control members, so one substring search
    // over its output covers both the Depends field and the postinst, prerm, postrm and conffiles
    // members.
    const ToolRun control = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), package});
    for (const char* piece :
         {"Depends:", "ghostscript", "libqt6widgets6", "postinst", "prerm", "postrm", "conffiles"})
        EXPECT_TRUE(control.output.contains(QLatin1String(piece))) << piece << "\n"
                                                                   << control.output.toStdString();
}

} // namespace
