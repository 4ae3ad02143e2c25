/*
 * Decides where an incoming document is read from and which working name it gets, then does the
 * start-up load. TakeOver compares the file's folder with the temporary and spool folders: a file
 * there is renamed in place to a free time-stamped name and marked for deletion, while any other
 * file keeps its path and gets a working name in the temporary folder. A new document has nothing
 * to read and loads as one blank page; otherwise the load goes through DocumentReaders.
 */
#include "document/core/DocumentIntake.h"

#include "document/core/DocumentReaders.h"
#include "foundation/core/TempFolder.h"
#include "intake/core/PrinterSpool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kWorkingPrefix = QStringLiteral("file_");
const QString kNewDocumentPrefix = QStringLiteral("_new_");
const QString kFaxImageExtension = QStringLiteral(".tif");
// Enough for every document one printer could deliver in one millisecond.
constexpr int kMaxNameCounter = 10000;

// Resolves symbolic links and "." or ".." so that two spellings of one folder compare equal;
// canonicalFilePath gives an empty string for a folder that does not exist, and the cleaned
// absolute path is used then.
QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// The extension with its dot, "" for a name without one ("a.b.tif" gives ".tif").
QString lastExtension(const QString& filePath)
{
    const QString suffix = QFileInfo(filePath).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

QString DocumentIntake::SpoolFolder()
{
    return PrinterSpool::UserFolder();
}

bool DocumentIntake::IsTakeOverFolder(const QString& filePath)
{
    // Only the file's own folder counts, so a file in a subfolder of the temporary folder is not
    // taken over.
    const QString folder = canonicalFolder(QFileInfo(filePath).absolutePath());
    return folder == canonicalFolder(TempFolder::path()) ||
           folder == canonicalFolder(SpoolFolder());
}

QString DocumentIntake::TimeStamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

QString DocumentIntake::FaxNumberComment(const QString& filePath)
{
    return QLatin1Char('(') + QFileInfo(filePath).completeBaseName() + QLatin1Char(')');
}

QString DocumentIntake::UniqueWorkingName(const QString& folder, const QString& extension,
                                          const QDateTime& time)
{
    const QDir dir(folder);
    // With extension ".pdf" the names file_<stamp>.pdf, file_<stamp>_1.pdf, file_<stamp>_2.pdf and
    // so on are tried in that order, and the first one that does not exist is used.
    const QString stem = kWorkingPrefix + TimeStamp(time);
    QString candidate = dir.filePath(stem + extension);
    for (int counter = 1; QFileInfo::exists(candidate) && counter <= kMaxNameCounter; ++counter)
        candidate = dir.filePath(stem + QLatin1Char('_') + QString::number(counter) + extension);
    return candidate;
}

IntakeDocument DocumentIntake::TakeOver(const QString& incomingPath, const QDateTime& time)
{
    IntakeDocument document;
    // Taken from the incoming name before any rename, so the number box shows the name the file
    // arrived with rather than its working name.
    document.faxNumberText = FaxNumberComment(incomingPath);
    const QString extension = lastExtension(incomingPath);
    const QString absolute = QFileInfo(incomingPath).absoluteFilePath();

    if (IsTakeOverFolder(absolute)) {
        // The working name is in the file's own folder, so the rename never moves it to another
        // folder.
        document.documentFile =
            UniqueWorkingName(QFileInfo(absolute).absolutePath(), extension, time);
        if (QFile::rename(absolute, document.documentFile)) {
            document.readFrom = document.documentFile;
            document.deleteAfterRead = true;
            return document;
        }
        // The move failed: still read the document, from where it is, and
        // leave the file alone.
        document.readFrom = absolute;
        return document;
    }

    document.documentFile = UniqueWorkingName(TempFolder::path(), extension, time);
    document.readFrom = absolute;
    return document;
}

IntakeDocument DocumentIntake::NewDocument(const QDateTime& time)
{
    IntakeDocument document;
    document.isNew = true;
    document.documentFile =
        QDir(TempFolder::path())
            .filePath(kNewDocumentPrefix + TimeStamp(time) + kFaxImageExtension);
    return document;
}

Page DocumentIntake::BlankPage()
{
    return Page::blank(QSize(kBlankPageWidth, kBlankPageHeight));
}

Result<std::vector<Page>> DocumentIntake::ReadDocument(const IntakeDocument& document)
{
    // A default IntakeDocument, whose readFrom is empty, also loads as a new document.
    if (document.isNew || document.readFrom.isEmpty()) {
        std::vector<Page> pages;
        pages.push_back(BlankPage());
        return pages;
    }
    Result<std::vector<Page>> pages = DocumentReaders::read(document.readFrom);
    // When the read fails, the file stays on disk along with the document in it.
    if (pages.ok() && document.deleteAfterRead)
        QFile::remove(document.readFrom);
    return pages;
}

Status DocumentIntake::ReadDocumentEach(const IntakeDocument& document, const PageReceiver& receive)
{
    if (document.isNew || document.readFrom.isEmpty())
        return receive(BlankPage()) ? Status::success() : DocumentReader::cancelled();
    const Status read = DocumentReaders::readEach(document.readFrom, receive);
    // A cancelled or failed reading returns a failure and keeps the file; it is removed only after
    // every page has been handed over.
    if (read.ok() && document.deleteAfterRead)
        QFile::remove(document.readFrom);
    return read;
}
