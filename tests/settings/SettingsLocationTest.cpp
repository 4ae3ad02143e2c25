// Where the settings file goes: the per-user product folder, created at the
// first start, unless a portable setup already keeps its settings file beside
// the executable.
#include "settings/core/SettingsLocation.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Points XDG_CONFIG_HOME at a temporary folder for each test, so the per-user folders resolve
// inside it and the real ones are never touched.
class SettingsLocationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // qgetenv gives an empty array both for an unset variable and for one set to empty, so
        // whether it was set is kept apart to restore exactly that state.
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    }

    void TearDown() override
    {
        if (m_hadConfigHome)
            qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString configHome() const { return m_home.filePath(QStringLiteral("config")); }
    // The product folder lies two levels below the config home, and no test creates it before the
    // code under test does, except where a case asks for it.
    QString productFolder() const { return configHome() + QStringLiteral("/Vornik/Quillon2"); }
    QString programFolder() const { return m_program.path(); }

    // m_program plays the folder holding the executable; both temporary folders are removed with
    // the fixture.
    QTemporaryDir m_home;
    QTemporaryDir m_program;

private:
    bool m_hadConfigHome = false;
    QByteArray m_savedConfigHome;
};

TEST_F(SettingsLocationTest, FoldersFollowTheUserConfigFolder)
{
    EXPECT_EQ(SettingsLocation::GetSpecialFolder(), configHome());
    EXPECT_EQ(SettingsLocation::GetSettingsFolder(), productFolder());
}

enum class Beside { Nothing, SettingsFile, FolderOfThatName };
enum class Chosen { ProductFolder, BesideProgram };

// One row of the table below: the starting state of both folders and where the settings file is
// expected to go.
struct LocationCase
{
    const char* name;
    bool productFolderExists;
    Beside beside; // what the program folder holds under the settings file's name
    Chosen expected;
};

class SettingsPlace : public SettingsLocationTest, public testing::WithParamInterface<LocationCase>
{
};

TEST_P(SettingsPlace, FollowsTheProductFolderAndPortableSetups)
{
    const LocationCase& c = GetParam();
    // A product folder that already exists stands for a program started before.
    if (c.productFolderExists) {
        ASSERT_TRUE(QDir().mkpath(productFolder()));
    }
    const QString besideProgram = programFolder() + QStringLiteral("/quillon2.ini");
    if (c.beside == Beside::SettingsFile)
        testfiles::write(besideProgram, "[Common]\nLanguageID=1049\n");
    if (c.beside == Beside::FolderOfThatName) {
        // A directory carrying the settings file's name; only a regular file counts as a portable
        // setup.
        ASSERT_TRUE(QDir().mkpath(besideProgram));
    }

    // The argument is the executable's path, from which the settings file name is derived.
    const QString chosen =
        SettingsLocation::SettingsFileName(programFolder() + QStringLiteral("/quillon2"));

    if (c.expected == Chosen::BesideProgram) {
        EXPECT_EQ(chosen, besideProgram);
        EXPECT_EQ(QFileInfo::exists(productFolder()), c.productFolderExists)
            << "a portable setup leaves the user's folders alone";
    } else {
        EXPECT_EQ(chosen, productFolder() + QStringLiteral("/quillon2.ini"));
        // Choosing the product folder also creates it, even at the first start.
        EXPECT_TRUE(QFileInfo(productFolder()).isDir());
    }
    // Choosing a place never writes a settings file beside the program.
    EXPECT_EQ(QFileInfo(besideProgram).isFile(), c.beside == Beside::SettingsFile);
}

// Read together, the rows say that the file beside the program wins only when it is a regular file
// and the product folder does not exist yet; every other row gets the product folder. Each row's
// name becomes its test name, so it must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    SettingsLocation, SettingsPlace,
    testing::Values(
        LocationCase{"FirstStartCreatesTheProductFolder", false, Beside::Nothing,
                     Chosen::ProductFolder},
        LocationCase{"ExistingProductFolder", true, Beside::Nothing, Chosen::ProductFolder},
        LocationCase{"PortableSettingsFile", false, Beside::SettingsFile, Chosen::BesideProgram},
        LocationCase{"ProductFolderBeforePortableFile", true, Beside::SettingsFile,
                     Chosen::ProductFolder},
        LocationCase{"FolderNamedLikeTheFileIsNoSetup", false, Beside::FolderOfThatName,
                     Chosen::ProductFolder}),
    [](const testing::TestParamInfo<LocationCase>& info) { return info.param.name; });

TEST_F(SettingsLocationTest, FileIsNamedAfterTheExecutable)
{
    // The last extension is replaced by ".ini", or ".ini" is added when there is none:
    // "quillon.2.exe" keeps its inner dot and gives "quillon.2.ini".
    const struct
    {
        const char* executable;
        const char* settings;
    } cases[] = {{"quillon2", "quillon2.ini"},
                 {"quillon2.bin", "quillon2.ini"},
                 {"quillon.2.exe", "quillon.2.ini"}};
    for (const auto& c : cases) {
        const QString executable = QString::fromUtf8(c.executable);
        const QString settings = QString::fromUtf8(c.settings);
        EXPECT_EQ(
            SettingsLocation::SettingsFileName(programFolder() + QLatin1Char('/') + executable),
            productFolder() + QLatin1Char('/') + settings)
            << c.executable;
        // The portable file carries the same name.
        testfiles::write(m_program.filePath(settings), "");
        // The first call created the product folder, which would otherwise outrank the portable
        // file.
        QDir(productFolder()).removeRecursively();
        EXPECT_EQ(
            SettingsLocation::SettingsFileName(programFolder() + QLatin1Char('/') + executable),
            m_program.filePath(settings))
            << c.executable;
        // Removed so the next case starts without a portable file.
        QFile::remove(m_program.filePath(settings));
    }
}

TEST_F(SettingsLocationTest, ProgramFolderWithoutWriteAccessGetsTheProductFolder)
{
    // A "folder" that is a regular file takes no new files, whoever asks.
    const QString blocked = m_program.filePath(QStringLiteral("blocked"));
    testfiles::write(blocked, "not a folder");
    EXPECT_EQ(SettingsLocation::SettingsFileName(blocked + QStringLiteral("/quillon2")),
              productFolder() + QStringLiteral("/quillon2.ini"));
    // The fallback creates the product folder as well.
    EXPECT_TRUE(QFileInfo(productFolder()).isDir());
}

TEST_F(SettingsLocationTest, ReadOnlyProgramFolderGetsTheProductFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop root";
    // Even a settings file there cannot be replaced by a save.
    testfiles::write(m_program.filePath(QStringLiteral("quillon2.ini")), "");
    // The owner may still list and enter the folder but can no longer create, rename or remove
    // entries in it.
    ASSERT_TRUE(
        QFile::setPermissions(programFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString file =
        SettingsLocation::SettingsFileName(programFolder() + QStringLiteral("/quillon2"));
    // Write access is given back before checking, so the temporary folder can be removed even when
    // the check fails.
    QFile::setPermissions(programFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With no product folder and a settings file beside the program, the portable setup would be
    // chosen if write access were not checked.
    EXPECT_EQ(file, productFolder() + QStringLiteral("/quillon2.ini"));
}

} // namespace
