// Loading and saving the whole settings file: defaults, the layout of a new
// file, updates that leave foreign lines alone, and saves that fail safely.
#include "settings/core/IniFile.h"
#include "settings/core/TIni.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exact bytes of a file saved from default settings: five sections in this order, keys in a fixed
// order within each, LF line breaks and no blank lines. Colours are unsigned decimals: BrushColor
// 8388608 is 0x800000 and PenColor 16777215 is 0xFFFFFF.
const QByteArray kNewFileText = "[EMAIL]\n"
                                "EMailPass=\n"
                                "EMailName=\n"
                                "EMailServer=\n"
                                "EMailAuth=0\n"
                                "EMailServerPort=25\n"
                                "EMailServerSSLPort=465\n"
                                "EMailServerRequreFQN=0\n"
                                "EMailServerRequreSSL=0\n"
                                "EMailServerVerifySSL=1\n"
                                "[Common]\n"
                                "HistoryCount=20\n"
                                "LastFaxNumbers=\n"
                                "EMailSendMethod=0\n"
                                "LanguageID=1033\n"
                                "OutputDPI=300\n"
                                "ChangeOutputDPI=0\n"
                                "FaxGeometry=0\n"
                                "MakeCopyToPrinter=0\n"
                                "DefaultPrinter=\n"
                                "[Info]\n"
                                "CardName=\n"
                                "CardPasswordHash=\n"
                                "ReplyAddress=\n"
                                "PassMode=1\n"
                                "[Draw]\n"
                                "BrushColor=8388608\n"
                                "BrushStyle=0\n"
                                "PenWidth=1\n"
                                "PenColor=16777215\n"
                                "PenStyle=0\n"
                                "FontSize=12\n"
                                "FontName=Arial\n"
                                "[PrintPreview]\n"
                                "MarginTop=1\n"
                                "MarginLeft=1\n"
                                "MarginRight=1\n"
                                "MarginBottom=1\n"
                                "PrintSize=0\n"
                                "PrintAlign=0\n";

// Values a TIni must hold after loading nothing usable; they match kNewFileText key for key.
void expectDefaults(const TIni& ini)
{
    EXPECT_EQ(ini.EMailName, QString());
    EXPECT_EQ(ini.EMailServer, QString());
    EXPECT_FALSE(ini.EMailAuth);
    EXPECT_EQ(ini.HistoryCount, 20);
    EXPECT_EQ(ini.CardName, QString());
    EXPECT_EQ(ini.CardPasswordHash, QString());
    EXPECT_EQ(ini.ReplyAddress, QString());
    EXPECT_EQ(ini.EMailPass, QString());
    EXPECT_EQ(ini.EMailServerPort, 25);
    EXPECT_EQ(ini.EMailServerSSLPort, 465);
    EXPECT_TRUE(ini.LastFaxNumbers.isEmpty());
    EXPECT_EQ(ini.EMailSendMethod, 0);
    EXPECT_EQ(ini.LanguageID, 1033);
    EXPECT_EQ(ini.PassMode, 1);
    EXPECT_EQ(ini.OutputDPI, 300);
    EXPECT_FALSE(ini.ChangeOutputDPI);
    EXPECT_EQ(ini.FaxGeometry, 0);
    EXPECT_EQ(ini.BrushStyle, 0);
    EXPECT_EQ(ini.PenWidth, 1);
    EXPECT_EQ(ini.PenColor, 0xFFFFFFu);
    EXPECT_EQ(ini.PenStyle, 0);
    EXPECT_EQ(ini.FontSize, 12);
    EXPECT_EQ(ini.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(ini.BrushColor, 0x800000u);
    EXPECT_FALSE(ini.MakeCopyToPrinter);
    EXPECT_EQ(ini.MarginLeft, 1);
    EXPECT_EQ(ini.MarginRight, 1);
    EXPECT_EQ(ini.MarginBottom, 1);
    EXPECT_EQ(ini.MarginTop, 1);
    EXPECT_EQ(ini.PrintSize, 0);
    EXPECT_EQ(ini.PrintAlign, 0);
    EXPECT_FALSE(ini.EMailServerRequreFQN);
    EXPECT_FALSE(ini.EMailServerRequreSSL);
    EXPECT_TRUE(ini.EMailServerVerifySSL);
}

// Returns only the permission bits, for example 0600, or -1 when the path cannot be examined.
int fileMode(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 0777);
}

// Every field away from its default, so a round trip shows each key.
TIni everyFieldChanged()
{
    TIni ini;
    ini.EMailName = QStringLiteral("fax-user");
    ini.EMailServer = QStringLiteral("smtp.example.net");
    ini.EMailAuth = true;
    ini.HistoryCount = 7;
    ini.CardName = QStringLiteral("100200300");
    ini.CardPasswordHash = QStringLiteral("81aaec388138a8a2b5d0e79943c660c6");
    // A non-ASCII character checks that the text encoding survives the round trip.
    ini.ReplyAddress = QString::fromUtf8("j\xC3\xBCrgen@example.net");
    // A ';' and a '#' inside a value must come back unchanged, not be taken for the start of a
    // comment.
    ini.EMailPass = QStringLiteral("pa;ss#word");
    ini.EMailServerPort = 587;
    ini.EMailServerSSLPort = 2465;
    // Items holding ';' and '#' exercise the list escaping traced at the end of the round-trip
    // test.
    ini.LastFaxNumbers = {QStringLiteral("555-01;7 (draft)"), QStringLiteral("12#3")};
    ini.EMailSendMethod = 2;
    ini.LanguageID = 1049;
    ini.PassMode = 0;
    ini.OutputDPI = 200;
    ini.ChangeOutputDPI = true;
    ini.FaxGeometry = TIni::kFaxGeometryNormal;
    ini.BrushStyle = 3;
    ini.PenWidth = 4;
    ini.PenColor = 0xFF000005u; // a system colour: all 32 bits must survive
    ini.PenStyle = 2;
    ini.FontSize = 9;
    ini.FontName = QStringLiteral("DejaVu Sans");
    ini.BrushColor = 0x00FF00u;
    ini.MakeCopyToPrinter = true;
    ini.MarginLeft = 10;
    ini.MarginRight = 11;
    ini.MarginBottom = 12;
    ini.MarginTop = 13;
    ini.PrintSize = 2;
    // A negative value must survive too.
    ini.PrintAlign = -1;
    ini.EMailServerRequreFQN = true;
    ini.EMailServerRequreSSL = true;
    ini.EMailServerVerifySSL = false;
    return ini;
}

class SettingsFile : public testing::Test
{
protected:
    // Every path lies in the fixture's temporary folder, which is removed after each test.
    QString path(const QString& name = QStringLiteral("quillon2.ini")) const
    {
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
};

TEST_F(SettingsFile, MissingOrEmptyFileGivesDefaults)
{
    // A file that does not exist, an empty file and a folder in the file's place must all leave
    // every field at its default.
    TIni missing;
    missing.LoadFromFile(path(QStringLiteral("none.ini")));
    expectDefaults(missing);
    // The path is recorded even though nothing could be read.
    EXPECT_EQ(missing.FileName, path(QStringLiteral("none.ini")));

    testfiles::write(path(), QByteArray());
    TIni empty;
    empty.LoadFromFile(path());
    expectDefaults(empty);

    // A folder where the file should be cannot be read: defaults as well.
    QDir().mkpath(path(QStringLiteral("folder.ini")));
    TIni folder;
    folder.LoadFromFile(path(QStringLiteral("folder.ini")));
    expectDefaults(folder);
}

TEST_F(SettingsFile, NewFileHasEveryKeyInOrder)
{
    TIni ini;
    // An empty list of lines gives the same defaults as a missing file.
    ini.LoadFromStrings({});
    ASSERT_TRUE(ini.SaveToFile(path()).ok());
    EXPECT_EQ(testfiles::read(path()), kNewFileText);
}

TEST_F(SettingsFile, SaveCreatesMissingFolders)
{
    TIni ini;
    ini.LoadFromStrings({});
    // Neither of the two intermediate folders exists before the save.
    const QString nested = m_dir.filePath(QStringLiteral("Vornik/Quillon2/quillon2.ini"));
    ASSERT_TRUE(ini.SaveToFile(nested).ok());
    EXPECT_EQ(testfiles::read(nested), kNewFileText);
}

TEST_F(SettingsFile, EveryFieldSurvivesSaveAndLoad)
{
    // Saved straight from the fields, with no load before it.
    const TIni saved = everyFieldChanged();
    ASSERT_TRUE(saved.SaveToFile(path()).ok());

    TIni loaded;
    loaded.LoadFromFile(path());
    EXPECT_EQ(loaded.EMailName, saved.EMailName);
    EXPECT_EQ(loaded.EMailServer, saved.EMailServer);
    EXPECT_EQ(loaded.EMailAuth, saved.EMailAuth);
    EXPECT_EQ(loaded.HistoryCount, saved.HistoryCount);
    EXPECT_EQ(loaded.CardName, saved.CardName);
    EXPECT_EQ(loaded.CardPasswordHash, saved.CardPasswordHash);
    EXPECT_EQ(loaded.ReplyAddress, saved.ReplyAddress);
    EXPECT_EQ(loaded.EMailPass, saved.EMailPass);
    EXPECT_EQ(loaded.EMailServerPort, saved.EMailServerPort);
    EXPECT_EQ(loaded.EMailServerSSLPort, saved.EMailServerSSLPort);
    EXPECT_EQ(loaded.LastFaxNumbers, saved.LastFaxNumbers);
    EXPECT_EQ(loaded.EMailSendMethod, saved.EMailSendMethod);
    EXPECT_EQ(loaded.LanguageID, saved.LanguageID);
    EXPECT_EQ(loaded.PassMode, saved.PassMode);
    EXPECT_EQ(loaded.OutputDPI, saved.OutputDPI);
    EXPECT_EQ(loaded.ChangeOutputDPI, saved.ChangeOutputDPI);
    EXPECT_EQ(loaded.FaxGeometry, saved.FaxGeometry);
    EXPECT_EQ(loaded.BrushStyle, saved.BrushStyle);
    EXPECT_EQ(loaded.PenWidth, saved.PenWidth);
    EXPECT_EQ(loaded.PenColor, saved.PenColor);
    EXPECT_EQ(loaded.PenStyle, saved.PenStyle);
    EXPECT_EQ(loaded.FontSize, saved.FontSize);
    EXPECT_EQ(loaded.FontName, saved.FontName);
    EXPECT_EQ(loaded.BrushColor, saved.BrushColor);
    EXPECT_EQ(loaded.MakeCopyToPrinter, saved.MakeCopyToPrinter);
    EXPECT_EQ(loaded.MarginLeft, saved.MarginLeft);
    EXPECT_EQ(loaded.MarginRight, saved.MarginRight);
    EXPECT_EQ(loaded.MarginBottom, saved.MarginBottom);
    EXPECT_EQ(loaded.MarginTop, saved.MarginTop);
    EXPECT_EQ(loaded.PrintSize, saved.PrintSize);
    EXPECT_EQ(loaded.PrintAlign, saved.PrintAlign);
    EXPECT_EQ(loaded.EMailServerRequreFQN, saved.EMailServerRequreFQN);
    EXPECT_EQ(loaded.EMailServerRequreSSL, saved.EMailServerRequreSSL);
    EXPECT_EQ(loaded.EMailServerVerifySSL, saved.EMailServerVerifySSL);
    // Items are joined with ';', and each ';' or '#' inside an item is written as '#' plus its two
    // hex digits: "555-01;7 (draft)" becomes "555-01#3B7 (draft)" and "12#3" becomes "12#233".
    EXPECT_TRUE(testfiles::read(path()).contains("\nLastFaxNumbers=555-01#3B7 (draft);12#233\n"));
}

TEST_F(SettingsFile, SaveUpdatesInPlaceAndKeepsForeignLines)
{
    // A file written by hand: a comment line, a section and a key whose case differs from TIni's,
    // a foreign key, blank lines and a section TIni does not know.
    testfiles::write(path(), "; written by hand\n"
                             "[Email]\n"
                             "  emailserver = old.example.net\n"
                             "Signature=keep me\n"
                             "\n"
                             "[Common]\n"
                             "; the history follows\n"
                             "LastFaxNumbers=1\n"
                             "\n"
                             "[Custom]\n"
                             "Foo=bar\n");
    TIni ini;
    ini.LoadFromFile(path());
    // Only this field changes; every other value comes from the file or the defaults.
    ini.EMailServer = QStringLiteral("smtp.example.net");
    ASSERT_TRUE(ini.SaveToFile(path()).ok());

    // Sections and keys match regardless of case. The matched key keeps its own spelling but loses
    // the spaces around name and value when its value is written. Missing keys are added after a
    // section's last line, before the blank line that closes it, in TIni's order, so HistoryCount
    // follows the hand-placed LastFaxNumbers. Comments, foreign keys and the unknown section stay
    // where they were, and the sections the file lacked are appended at its end in the new-file
    // order.
    const QByteArray expected = "; written by hand\n"
                                "[Email]\n"
                                "emailserver=smtp.example.net\n"
                                "Signature=keep me\n"
                                "EMailPass=\n"
                                "EMailName=\n"
                                "EMailAuth=0\n"
                                "EMailServerPort=25\n"
                                "EMailServerSSLPort=465\n"
                                "EMailServerRequreFQN=0\n"
                                "EMailServerRequreSSL=0\n"
                                "EMailServerVerifySSL=1\n"
                                "\n"
                                "[Common]\n"
                                "; the history follows\n"
                                "LastFaxNumbers=1\n"
                                "HistoryCount=20\n"
                                "EMailSendMethod=0\n"
                                "LanguageID=1033\n"
                                "OutputDPI=300\n"
                                "ChangeOutputDPI=0\n"
                                "FaxGeometry=0\n"
                                "MakeCopyToPrinter=0\n"
                                "DefaultPrinter=\n"
                                "\n"
                                "[Custom]\n"
                                "Foo=bar\n"
                                "[Info]\n"
                                "CardName=\n"
                                "CardPasswordHash=\n"
                                "ReplyAddress=\n"
                                "PassMode=1\n"
                                "[Draw]\n"
                                "BrushColor=8388608\n"
                                "BrushStyle=0\n"
                                "PenWidth=1\n"
                                "PenColor=16777215\n"
                                "PenStyle=0\n"
                                "FontSize=12\n"
                                "FontName=Arial\n"
                                "[PrintPreview]\n"
                                "MarginTop=1\n"
                                "MarginLeft=1\n"
                                "MarginRight=1\n"
                                "MarginBottom=1\n"
                                "PrintSize=0\n"
                                "PrintAlign=0\n";
    EXPECT_EQ(testfiles::read(path()), expected);

    // A second save changes nothing more.
    ASSERT_TRUE(ini.SaveToFile(path()).ok());
    // Saving unchanged settings rewrites the same bytes, so the added keys and rewritten lines are
    // stable.
    EXPECT_EQ(testfiles::read(path()), expected);
}

TEST_F(SettingsFile, SaveKeepsWindowsLineBreaks)
{
    // A file that uses CR LF throughout.
    testfiles::write(path(), "[Email]\r\nEMailServer=a\r\n");
    TIni ini;
    ini.LoadFromFile(path());
    ASSERT_TRUE(ini.SaveToFile(path()).ok());
    const QByteArray text = testfiles::read(path());
    // Keys the file lacked are added with CR LF as well.
    EXPECT_TRUE(text.startsWith("[Email]\r\nEMailServer=a\r\nEMailPass=\r\n"));
    // Equal counts mean every LF in the file is preceded by a CR.
    EXPECT_EQ(text.count("\r\n"), text.count("\n"));
}

// A carriage return alone, as files edited by hand or cut short bring it,
// ends a line: the values read are those saved, and a second save changes
// nothing (a CR kept at a line's end used to turn the file to CR LF at the
// second save, one inside a value was lost on the way back).
struct LoneCarriageReturnCase
{
    const char* name;
    // Written to disk as is; server and card are the EMailServer and CardName values expected
    // after each load.
    QByteArray file;
    QString server;
    QString card;
};

class LoneCarriageReturn : public SettingsFile,
                           public ::testing::WithParamInterface<LoneCarriageReturnCase>
{
};

// Loads, checks, saves, then repeats once on the result; both saved files must be identical.
TEST_P(LoneCarriageReturn, ReadsBackAndSavesStably)
{
    testfiles::write(path(), GetParam().file);
    TIni ini;
    ini.LoadFromFile(path());
    EXPECT_EQ(ini.EMailServer, GetParam().server);
    EXPECT_EQ(ini.CardName, GetParam().card);
    ASSERT_TRUE(ini.SaveToFile(path()).ok());
    // Kept to compare with the second save.
    const QByteArray once = testfiles::read(path());

    TIni again;
    again.LoadFromFile(path());
    EXPECT_EQ(again.EMailServer, GetParam().server);
    EXPECT_EQ(again.CardName, GetParam().card);
    ASSERT_TRUE(again.SaveToFile(path()).ok());
    EXPECT_EQ(testfiles::read(path()), once);
}

// In "host\r\r\n" the lone CR ends the value "host". In the second case the CR moves CardName=b
// onto a line of its own inside Email, not Info, so CardName stays empty. The third file has only
// CRs and no final break. The fourth puts a lone CR before a CR LF, with X= as a foreign key.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, LoneCarriageReturn,
    ::testing::Values(
        LoneCarriageReturnCase{"AtTheEndOfALine",
                               "[Email]\nEMailServer=host\r\r\n[Info]\nCardName=7\n", "host", "7"},
        LoneCarriageReturnCase{"InsideAValue", "[Email]\nEMailServer=a\rCardName=b\n", "a", ""},
        LoneCarriageReturnCase{"AsTheOnlyLineBreaks", "[Email]\rEMailServer=a\r[Info]\rCardName=9",
                               "a", "9"},
        LoneCarriageReturnCase{"InAWindowsFile", "[Email]\r\nEMailServer=a\r\r\nX=\r\n", "a", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, LineBreakInValueCannotAddKeys)
{
    TIni ini;
    ini.LoadFromStrings({});
    // A value holding line breaks followed by text that looks like a section header and a key.
    ini.EMailServer = QStringLiteral("host\n[Info]\r\nCardName=999");
    ASSERT_TRUE(ini.SaveToFile(path()).ok());

    TIni loaded;
    loaded.LoadFromFile(path());
    EXPECT_EQ(loaded.CardName, QString());
    // Each break is saved as one space, a CR LF pair as a single one, so the value stays on one
    // line and no key is added to Info.
    EXPECT_EQ(loaded.EMailServer, QStringLiteral("host [Info] CardName=999"));
}

TEST_F(SettingsFile, OnlyTheOwnerMayReadIt)
{
    TIni ini;
    ini.LoadFromStrings({});
    ASSERT_TRUE(ini.SaveToFile(path()).ok());
    EXPECT_EQ(fileMode(path()), 0600);

    // A file that others could read is narrowed at the next save.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Confirms the widened mode took effect, so the next check really tests the narrowing.
    ASSERT_EQ(fileMode(path()), 0644);
    ASSERT_TRUE(ini.SaveToFile(path()).ok());
    EXPECT_EQ(fileMode(path()), 0600);
}

TEST_F(SettingsFile, FolderUnderARegularFileFails)
{
    testfiles::write(path(QStringLiteral("plain-file")), "x");
    // The save would have to create a folder where a regular file already holds the name.
    const QString target = path(QStringLiteral("plain-file/quillon2.ini"));
    TIni ini;
    ini.LoadFromStrings({});
    const Status status = ini.SaveToFile(target);
    ASSERT_FALSE(status.ok());
    // The error text begins with a fixed phrase followed by the target path; anything after that
    // is not checked.
    EXPECT_TRUE(status.text().startsWith(QStringLiteral("Unable to write to ") + target))
        << status.text().toStdString();
}

TEST_F(SettingsFile, TargetThatIsAFolderFails)
{
    const QString target = path(QStringLiteral("quillon2.ini"));
    ASSERT_TRUE(QDir().mkpath(target));
    TIni ini;
    ini.LoadFromStrings({});
    const Status status = ini.SaveToFile(target);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.text().startsWith(QStringLiteral("Unable to write to ") + target));
    // The failed save leaves the folder in place.
    EXPECT_TRUE(QFileInfo(target).isDir());
}

// Lowers the largest file this process may write, as a full disk would;
// privileges do not lift it.
class FileSizeLimit
{
public:
    // Saves the limit and the SIGXFSZ handler first; with SIGXFSZ ignored, a write past the limit
    // fails with an error instead of ending the process. Only the soft limit is lowered, and
    // active() stays false when setrlimit refuses.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores both, so later tests write without a limit.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // Copying is deleted so the saved limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_saved = {};
    void (*m_savedHandler)(int) = nullptr;
    bool m_active = false;
};

TEST_F(SettingsFile, FailedWriteKeepsTheOldFile)
{
    const QByteArray old = "[Info]\nCardName=42\n";
    testfiles::write(path(), old);
    TIni ini;
    ini.LoadFromFile(path());

    // The limit lives in its own block and is lifted before the file is read back.
    Status status = Status::success();
    {
        // The old file is 19 bytes, so the limit is 35, far below a full saved file such as
        // kNewFileText.
        const FileSizeLimit limit(old.size() + 16);
        ASSERT_TRUE(limit.active());
        status = ini.SaveToFile(path());
    }
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.text().startsWith(QStringLiteral("Unable to write to ") + path()))
        << status.text().toStdString();
    // The old content survives the failed write, so the save does not write into the target
    // directly.
    EXPECT_EQ(testfiles::read(path()), old);
    // No half-written temporary file is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quillon2.ini")});
}

TEST_F(SettingsFile, ReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop root";
    const QByteArray old = "[Info]\nCardName=42\n";
    testfiles::write(path(), old);
    TIni ini;
    ini.LoadFromFile(path());
    // The folder can be listed and entered but takes no new entries, while the file itself stays
    // writable.
    ASSERT_TRUE(
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const Status status = ini.SaveToFile(path());
    // Write access is restored before the checks, so the temporary folder can be removed even if
    // they fail.
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.text().startsWith(QStringLiteral("Unable to write to ") + path()));
    EXPECT_EQ(testfiles::read(path()), old);
}

} // namespace
