/*
 * Maps a file's extension to a reader and runs it. kindOf looks the lower-cased suffix up in one
 * table and falls back to a single picture. readerFor turns the kind into a new reader, or nullptr
 * for kinds that are not read, and read and readEach turn that nullptr into a failure naming the
 * file and its kind. The open dialog's list is built from the same table plus the image formats Qt
 * reports.
 */
#include "document/core/DocumentReaders.h"

#include "document/core/GhostscriptDocumentReader.h"
#include "document/core/QtImageDocumentReader.h"
#include "document/core/TiffDocumentReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

struct ExtensionKind
{
    const char* extension;
    DocumentReaders::Kind kind;
};

// Extensions with a reader of their own; every other name is one picture.
constexpr ExtensionKind kExtensionTable[] = {
    {"tif", DocumentReaders::Kind::Tiff},    {"tiff", DocumentReaders::Kind::Tiff},
    {"fax", DocumentReaders::Kind::Tiff},    {"g3f", DocumentReaders::Kind::Tiff},
    {"g3n", DocumentReaders::Kind::Tiff},    {"xif", DocumentReaders::Kind::Tiff},
    {"gif", DocumentReaders::Kind::Gif},     {"dcx", DocumentReaders::Kind::Dcx},
    {"ico", DocumentReaders::Kind::Icon},    {"avi", DocumentReaders::Kind::Video},
    {"dicom", DocumentReaders::Kind::Dicom}, {"dcm", DocumentReaders::Kind::Dicom},
    {"dic", DocumentReaders::Kind::Dicom},   {"v2", DocumentReaders::Kind::Dicom},
    {"pdf", DocumentReaders::Kind::Pdf},     {"ps", DocumentReaders::Kind::PostScript},
};

QString tr(const char* text)
{
    return QCoreApplication::translate("DocumentReaders", text);
}

// The kind's name as used in the refusal message; a kind without a name of its own gets a general
// wording.
QString unsupportedKindName(DocumentReaders::Kind kind)
{
    switch (kind) {
    case DocumentReaders::Kind::Dcx:
        return tr("DCX documents");
    case DocumentReaders::Kind::Video:
        return tr("video files");
    case DocumentReaders::Kind::Dicom:
        return tr("DICOM images");
    default:
        return tr("files of this kind");
    }
}

Status unreadableKind(const QString& path)
{
    return Status::failure(tr("Cannot read \"%1\": %2 cannot be opened as fax documents.")
                               .arg(QDir::toNativeSeparators(path),
                                    unsupportedKindName(DocumentReaders::kindOf(path))));
}

} // namespace

DocumentReaders::Kind DocumentReaders::kindOf(const QString& path)
{
    // suffix() is the text after the last dot, lowered so that "scan.TIF" is Tiff. "page.pdf.png"
    // has the suffix "png" and is a single picture, and a name without a dot gives "" and is also
    // a single picture.
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const ExtensionKind& entry : kExtensionTable) {
        if (extension == QLatin1String(entry.extension))
            return entry.kind;
    }
    return Kind::SinglePicture;
}

std::unique_ptr<DocumentReader> DocumentReaders::readerFor(const QString& path)
{
    switch (kindOf(path)) {
    case Kind::Tiff:
        return std::make_unique<TiffDocumentReader>();
    case Kind::Gif:
    case Kind::Icon:
        // GIF and icon files hold several images and each one becomes a page; any other picture
        // gives only its first image.
        return std::make_unique<QtImageDocumentReader>(QtImageDocumentReader::Images::All);
    case Kind::SinglePicture:
        return std::make_unique<QtImageDocumentReader>(QtImageDocumentReader::Images::First);
    case Kind::Pdf:
    case Kind::PostScript:
        return std::make_unique<GhostscriptDocumentReader>();
    case Kind::Dcx:
    case Kind::Video:
    case Kind::Dicom:
        break;
    }
    // Dcx, Video and Dicom break out of the switch and end here.
    return nullptr;
}

Result<std::vector<Page>> DocumentReaders::read(const QString& path)
{
    const std::unique_ptr<DocumentReader> reader = readerFor(path);
    if (!reader)
        return unreadableKind(path);
    return reader->read(path);
}

Status DocumentReaders::readEach(const QString& path, const PageReceiver& receive)
{
    const std::unique_ptr<DocumentReader> reader = readerFor(path);
    if (!reader)
        return unreadableKind(path);
    return reader->readEach(path, receive);
}

QStringList DocumentReaders::readableExtensions()
{
    QStringList extensions;
    for (const ExtensionKind& entry : kExtensionTable) {
        // The made-up name "x." plus the extension asks readerFor whether that entry has a reader,
        // so dcx, avi and the DICOM extensions stay out while tif, gif, ico, pdf and ps go in.
        if (readerFor(QStringLiteral("x.") + QLatin1String(entry.extension)))
            extensions.append(QLatin1String(entry.extension));
    }
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString extension = QString::fromLatin1(format).toLower();
        // A format Qt reports is added unless it is already listed or the table gives it a kind of
        // its own: "png" maps to SinglePicture and is added.
        if (!extensions.contains(extension) &&
            kindOf(QStringLiteral("x.") + extension) == Kind::SinglePicture)
            extensions.append(extension);
    }
    return extensions;
}

QString DocumentReaders::openDialogFilter(const QString& label)
{
    QStringList patterns;
    for (const QString& extension : readableExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    // With the extensions tif, tiff and png and the label "Documents", this gives "Documents
    // (*.tif *.tiff *.png)".
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
