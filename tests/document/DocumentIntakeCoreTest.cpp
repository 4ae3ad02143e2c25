/*
 * Tests DocumentIntake, which takes over an incoming document under a working name built from a
 * time stamp and reads it into pages. It also tests PrinterSpool's choice of which spool files are
 * waiting jobs. The fixture points TMPDIR and QUILLON2_SPOOL_ROOT at fresh folders under one
 * temporary root, so the code under test finds its temporary and spool folders there. Each test
 * writes two-page G4 TIFF files with writeDocument, then checks where TakeOver puts them, whether
 * ReadDocument deletes them, and what names colliding documents get.
 */
#include "document/core/DocumentIntake.h"
#include "intake/core/PrinterSpool.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the temporary folder and the printer's spool root at fresh folders
// for one test and puts the environment back afterwards.
class DocumentIntakeTest : public ::testing::Test
{
protected:
    // The old values are saved before anything is changed, so TearDown can put them back. The
    // spool folder is made below the spool root under the current user's name, which is where
    // SpoolFolder is expected to point.
    void SetUp() override
    {
        m_savedTemp = qgetenv("TMPDIR");
        m_savedSpoolRoot = qgetenv("QUILLON2_SPOOL_ROOT");
        QDir(root.path()).mkpath(QStringLiteral("temp"));
        QDir(root.path()).mkpath(QStringLiteral("spool/") + PrinterSpool::CurrentUserName());
        QDir(root.path()).mkpath(QStringLiteral("elsewhere"));
        // On Unix, Qt takes its temporary folder from TMPDIR, so from here on temp() is the
        // temporary folder the intake code sees.
        qputenv("TMPDIR", QFile::encodeName(temp()));
        qputenv("QUILLON2_SPOOL_ROOT", QFile::encodeName(root.filePath(QStringLiteral("spool"))));
    }
    void TearDown() override
    {
        restore("TMPDIR", m_savedTemp);
        restore("QUILLON2_SPOOL_ROOT", m_savedSpoolRoot);
    }
    // qgetenv gives a null array for a variable that was not set, and such a variable is removed
    // again rather than set to an empty value.
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QString temp() const { return root.filePath(QStringLiteral("temp")); }
    QString spool() const
    {
        return root.filePath(QStringLiteral("spool/") + PrinterSpool::CurrentUserName());
    }
    QString elsewhere() const { return root.filePath(QStringLiteral("elsewhere")); }

    // A failed write is recorded as a test failure, but the path is still returned so the test can
    // go on.
    QString writeDocument(const QString& folder, const QString& name) const
    {
        const QString path = folder + QLatin1Char('/') + name;
        tifffiles::TiffPage page;
        page.image = tifffiles::bilevelPattern(40, 30);
        page.compression = COMPRESSION_CCITTFAX4;
        EXPECT_TRUE(tifffiles::writeTiff(path, {page, page}));
        return path;
    }

    // Fixed to the millisecond, so every working name in these tests can be predicted exactly.
    const QDateTime time{QDate(2024, 3, 5), QTime(14, 7, 9, 42)};
    QTemporaryDir root;

private:
    QByteArray m_savedTemp;
    QByteArray m_savedSpoolRoot;
};

} // namespace

// TimeStamp writes year, month, day, hour, minute, second and millisecond as fixed-width digits
// with no separators: 4+2+2+2+2+2+3 = 17 digits. FaxNumberComment puts the file name in
// parentheses, without its folder and without its last extension only.
TEST(DocumentIntakeNamesTest, TimeStampAndNumberBoxText)
{
    EXPECT_EQ(DocumentIntake::TimeStamp(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42))),
              QStringLiteral("20240305140709042"));
    const std::pair<const char*, const char*> comments[] = {
        {"/var/spool/Invoice 12.tif", "(Invoice 12)"},
        {"a.b.tif", "(a.b)"},
        {"/x/noextension", "(noextension)"}};
    for (const auto& [path, comment] : comments)
        EXPECT_EQ(DocumentIntake::FaxNumberComment(QString::fromUtf8(path)),
                  QString::fromUtf8(comment));
}

// With the variable unset, the folder falls back to the root built into the tests,
// QUILLON_TEST_SPOOL_ROOT, followed by the user's name.
TEST_F(DocumentIntakeTest, SpoolFolderIsTheUsersFolderBelowThePrintersSpoolRoot)
{
    EXPECT_EQ(DocumentIntake::SpoolFolder(), spool());
    qunsetenv("QUILLON2_SPOOL_ROOT");
    EXPECT_EQ(DocumentIntake::SpoolFolder(),
              QStringLiteral(QUILLON_TEST_SPOOL_ROOT "/") + PrinterSpool::CurrentUserName());
}

// Names starting with a dot are not jobs, and neither are the file_ plus time stamp working names
// or .txt files. A file_ name without a stamp still counts, and the extension check ignores case,
// as "report.PS" shows.
TEST(PrinterSpoolTest, OnlyFinishedDocumentsAreWaitingJobs)
{
    const std::pair<const char*, bool> names[] = {
        {"Letter to Bob.pdf", true},
        {"report.PS", true},
        {"job-7 (2).pdf", true},
        {".job-7-1234.part", false}, // still being written
        {".hidden.pdf", false},
        {"file_20240305140709042.pdf", false}, // the editor's working file
        {"file_20240305140709042.tif", false}, // its fax image
        {"file_report.pdf", true},
        {"notes.txt", false},
    };
    for (const auto& [name, waiting] : names)
        EXPECT_EQ(PrinterSpool::IsWaitingJob(QString::fromUtf8(name)), waiting) << name;
}

// In the temporary folder and in the user's spool folder, TakeOver renames the file in place to
// file_ plus the stamp, keeping its extension. ReadDocument then deletes that working file once
// both pages are read.
TEST_F(DocumentIntakeTest, OurFilesAreMovedReadAndDeleted)
{
    for (const QString& folder : {temp(), spool()}) {
        SCOPED_TRACE(folder.toStdString());
        const QString incoming = writeDocument(folder, QStringLiteral("doc.tif"));

        const IntakeDocument document = DocumentIntake::TakeOver(incoming, time);

        EXPECT_EQ(document.documentFile, folder + QStringLiteral("/file_20240305140709042.tif"));
        EXPECT_EQ(document.faxNumberText, QStringLiteral("(doc)"));
        EXPECT_FALSE(QFileInfo::exists(incoming));
        EXPECT_TRUE(QFileInfo::exists(document.documentFile));
        EXPECT_TRUE(document.deleteAfterRead);

        const Result<std::vector<Page>> pages = DocumentIntake::ReadDocument(document);
        ASSERT_TRUE(pages.ok()) << pages.status().text().toStdString();
        EXPECT_EQ(pages.value().size(), 2u);
        EXPECT_FALSE(QFileInfo::exists(document.documentFile));
    }
}

// A file outside those folders stays where it is: readFrom keeps its path, and the working name
// points into the temporary folder but is not left on disk. The original must be byte for byte
// unchanged after reading.
TEST_F(DocumentIntakeTest, OtherFilesAreReadWhereTheyStandAndKept)
{
    const QString incoming = writeDocument(elsewhere(), QStringLiteral("letter.fax"));
    const QByteArray before = testfiles::read(incoming);

    const IntakeDocument document = DocumentIntake::TakeOver(incoming, time);

    EXPECT_EQ(document.documentFile, temp() + QStringLiteral("/file_20240305140709042.fax"));
    EXPECT_EQ(document.readFrom, incoming);
    EXPECT_FALSE(document.deleteAfterRead);
    const Result<std::vector<Page>> pages = DocumentIntake::ReadDocument(document);
    ASSERT_TRUE(pages.ok());
    EXPECT_EQ(pages.value().size(), 2u);
    EXPECT_EQ(testfiles::read(incoming), before);
    EXPECT_FALSE(QFileInfo::exists(document.documentFile));
}

// All four documents are taken over at the same millisecond in one folder. A repeat of a name gets
// _1 before its extension. Names without an extension count separately from the .tif ones, because
// file_ plus the stamp and the same name with .tif do not collide.
TEST_F(DocumentIntakeTest, SameMillisecondGetsACounter)
{
    const QString first = writeDocument(temp(), QStringLiteral("one.tif"));
    const QString second = writeDocument(temp(), QStringLiteral("two.tif"));
    const QString third = writeDocument(temp(), QStringLiteral("three"));
    const QString fourth = writeDocument(temp(), QStringLiteral("four"));

    EXPECT_EQ(QFileInfo(DocumentIntake::TakeOver(first, time).documentFile).fileName(),
              QStringLiteral("file_20240305140709042.tif"));
    EXPECT_EQ(QFileInfo(DocumentIntake::TakeOver(second, time).documentFile).fileName(),
              QStringLiteral("file_20240305140709042_1.tif"));
    EXPECT_EQ(QFileInfo(DocumentIntake::TakeOver(third, time).documentFile).fileName(),
              QStringLiteral("file_20240305140709042"));
    EXPECT_EQ(QFileInfo(DocumentIntake::TakeOver(fourth, time).documentFile).fileName(),
              QStringLiteral("file_20240305140709042_1"));
    EXPECT_EQ(QDir(temp()).entryList(QDir::Files).size(), 4);
}

// The file is in the temporary folder, so it is moved, yet after the failed read it must still
// exist under its working name. The failure text must name that file.
TEST_F(DocumentIntakeTest, UnreadableFileStaysOnDisk)
{
    const QString incoming = temp() + QStringLiteral("/broken.tif");
    testfiles::write(incoming, QByteArray("not a tiff at all"));
    const IntakeDocument document = DocumentIntake::TakeOver(incoming, time);

    const Result<std::vector<Page>> pages = DocumentIntake::ReadDocument(document);

    ASSERT_FALSE(pages.ok());
    EXPECT_TRUE(pages.status().text().contains(document.documentFile));
    EXPECT_TRUE(QFileInfo::exists(document.documentFile));
}

// A new document is not read from anywhere: it has no source path and no fax number text, only a
// .tif working name in the temporary folder.
TEST_F(DocumentIntakeTest, NewDocumentIsOneBlankPage)
{
    const IntakeDocument document = DocumentIntake::NewDocument(time);
    EXPECT_TRUE(document.isNew);
    EXPECT_TRUE(document.readFrom.isEmpty());
    EXPECT_TRUE(document.faxNumberText.isEmpty());
    EXPECT_EQ(QFileInfo(document.documentFile).absolutePath(), temp());
    EXPECT_TRUE(document.documentFile.endsWith(QStringLiteral(".tif")));

    const Result<std::vector<Page>> pages = DocumentIntake::ReadDocument(document);
    ASSERT_TRUE(pages.ok());
    ASSERT_EQ(pages.value().size(), 1u);
    const QImage& image = pages.value().front().image();
    // 1664 by 2338 pixels, Mono, and white at a point near the middle of the page.
    EXPECT_EQ(image.size(), QSize(1664, 2338));
    EXPECT_EQ(image.format(), QImage::Format_Mono);
    EXPECT_EQ(image.pixel(800, 1200), qRgb(255, 255, 255));
}
