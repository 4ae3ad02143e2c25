/*
 * Builds the shared fixtures of the editor window tests: it writes multi-page TIFF files from Qt
 * images through libtiff, makes synthetic 1-bit, grey and colour pages, and runs the
 * EditorWindowTest lifecycle. SetUp points TMPDIR at the test's own temporary folder and fills the
 * host's settings before any editor exists. openEditor then creates the window and waits for its
 * start-up load. TearDown closes it and puts TMPDIR back as it was. spoolPath and userPath both
 * resolve inside that one folder, directly or under documents/, so a test can pick either kind of
 * file.
 */
#include "tests/editor/EditorSupportUiTest.h"

#include "editor/ui/PageView.h"
#include "send/ui/SendFaxCommand.h"

#include <QDir>
#include <QPainter>

namespace editorui {

namespace {
// Copies each scan line into a buffer of exactly bytesPerRow bytes and hands the rows to libtiff
// in order; an ASSERT here only returns from this helper, not from the test.
void WriteRows(TIFF* tiff, const QImage& image, int bytesPerRow)
{
    for (int y = 0; y < image.height(); ++y) {
        // Qt pads scan lines, so only the first bytesPerRow bytes are taken; the copy also gives
        // TIFFWriteScanline the non-const buffer it asks for.
        QByteArray row(reinterpret_cast<const char*>(image.constScanLine(y)), bytesPerRow);
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0), 1);
    }
}

QImage RgbRowsOf(const QImage& image)
{
    // Format_RGB888 stores three bytes per pixel, which matches the three contiguous samples
    // declared below; RGB32 would carry a fourth byte per pixel.
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    return rgb;
}
} // namespace

// Each page becomes one TIFF directory with a single strip, and its tags are set before its rows
// are written.
void WriteTestTiff(const QString& path, const std::vector<TiffTestPage>& pages)
{
    // Creates the parent folder first so that paths under documents/ can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    // On failure this returns from WriteTestTiff, and the message names the path.
    ASSERT_NE(tiff, nullptr) << path.toStdString();
    for (const TiffTestPage& page : pages) {
        const QImage& image = page.image;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height()));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION,
                     static_cast<float>(page.dpiY > 0 ? page.dpiY : page.dpi));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The whole page is one strip: a 560-row page gets ROWSPERSTRIP 560.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(image.height()));
        if (image.format() == QImage::Format_Mono) {
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            // MINISWHITE reads bit 0 as white, matching the pages built here, whose colour index 0
            // is white; raw bits are copied, so a table the other way round would come out
            // inverted.
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            // Rounds up to whole bytes: 410 pixels need (410 + 7) / 8 = 52 bytes.
            WriteRows(tiff, image, (image.width() + 7) / 8);
        } else if (image.format() == QImage::Format_Grayscale8) {
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            WriteRows(tiff, image, image.width());
        } else {
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            // Three bytes per pixel: a 320-pixel row is 960 bytes.
            WriteRows(tiff, RgbRowsOf(image), image.width() * 3);
        }
        ASSERT_EQ(TIFFWriteDirectory(tiff), 1);
    }
    TIFFClose(tiff);
}

// The page is filled with index 0 (white), then the top height / 10 rows are set to index 1
// (black), e.g. rows 0 to 55 of 560.
QImage BilevelPage(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int y = 0; y < height / 10; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 1);
    return image;
}

// The layer is opaque ARGB32 at the given page position; refresh makes the view take it into
// account.
void AddBlackLayer(PageView& view, QSize size, QPoint position)
{
    Layer layer;
    layer.image = QImage(size, QImage::Format_ARGB32);
    layer.image.fill(Qt::black);
    layer.position = position;
    view.layers().addLayer(std::move(layer));
    view.refresh();
}

QImage WhiteMono(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

QImage GreyPage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(255 * x / qMax(1, width - 1));
    return image;
}

QImage ColourPage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    // Red top-left quarter, blue bottom-right quarter; odd sizes leave the last row or column
    // white.
    painter.fillRect(width / 2, height / 2, width / 2, height / 2, Qt::blue);
    return image;
}

std::vector<TiffTestPage> MixedDocument()
{
    // Pairs each image format with a compression: 1-bit with G4 and PackBits, grey with LZW,
    // colour uncompressed, at 200, 150, 96 and 300 dpi.
    return {
        {BilevelPage(400, 560), COMPRESSION_CCITTFAX4, 200},
        {GreyPage(300, 420), COMPRESSION_LZW, 150},
        {ColourPage(320, 240), COMPRESSION_NONE, 96},
        {BilevelPage(410, 580), COMPRESSION_PACKBITS, 300},
    };
}

void EditorWindowTest::SetUp()
{
    // Everything below depends on the temporary folder existing.
    ASSERT_TRUE(m_base.isValid());
    // Records whether TMPDIR was set at all, since TearDown must tell an empty value from an unset
    // one.
    m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    m_savedTmpDir = qgetenv("TMPDIR");
    // Our own temporary folder: files directly inside it count as the
    // program's own spool files.
    qputenv("TMPDIR", QFile::encodeName(m_base.path()));
    ASSERT_TRUE(QDir().mkpath(QDir(m_base.path()).filePath(QStringLiteral("documents"))));
    host.settings.HistoryCount = 20;
    host.settings.FontName = QStringLiteral("Arial");
    host.settings.FontSize = 12;
    host.settings.PenWidth = 1;
    host.settings.PenColor = 0x00FFFFFF;
    host.settings.BrushColor = 0x00800000;
    host.settings.OutputDPI = 300;
    // The toolbar layout is kept in the test folder, so it disappears with it.
    host.layoutFile = QDir(m_base.path()).filePath(QStringLiteral("config/Toolbars.ini"));
}

void EditorWindowTest::TearDown()
{
    // The editor is closed while TMPDIR still points at the test folder.
    closeEditor();
    if (m_hadTmpDir)
        qputenv("TMPDIR", m_savedTmpDir);
    else
        qunsetenv("TMPDIR");
}

QString EditorWindowTest::spoolPath(const QString& name) const
{
    return QDir(m_base.path()).filePath(name);
}

QString EditorWindowTest::userPath(const QString& name) const
{
    return QDir(m_base.path()).filePath(QStringLiteral("documents/") + name);
}

TFaxEditForm& EditorWindowTest::openEditor(const QString& path)
{
    // form is a QPointer, so it becomes null once the window is deleted.
    form = new TFaxEditForm(host);
    form->OpenDocument(path);
    // Waits up to 5 s; because this is an EXPECT, the test goes on after a timeout, and the lambda
    // checks form in case the window went away.
    EXPECT_TRUE(WaitFor([this] { return form && form->startupLoadDone(); }))
        << "the start-up load did not run";
    return *form;
}

void EditorWindowTest::closeEditor()
{
    if (form)
        form->close();
    // processEvents does not carry out deferred deletes, so they are sent explicitly to destroy a
    // window closed with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void EditorWindowTest::useSmtpServer(quint16 port)
{
    // The internal relay sends to the loopback at the given port, where a test server can listen.
    host.settings.EMailSendMethod = SendFaxCommand::RelayInternal;
    host.settings.EMailServer = QStringLiteral("127.0.0.1");
    host.settings.EMailServerPort = port;
    host.settings.ReplyAddress = QStringLiteral("client@example.com");
    host.settings.CardName = QStringLiteral("4711");
}

void EditorWindowTest::readyToSend(TFaxEditForm& editor)
{
    // Shortens the wait after a successful send to 10.
    editor.sendCommand().setSuccessWait(10);
    editor.sendCommand().setGatewayAddress(QStringLiteral("fax@gateway.example.net"));
}

} // namespace editorui
