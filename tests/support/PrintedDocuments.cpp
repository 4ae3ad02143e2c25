/*
 * Makes documents for printing tests. Ghostscript turns a generated PostScript letter into PDF or
 * PostScript, and pdftocairo makes further copies of a PDF; both run through run(), which waits up
 * to a minute and prints the tool's merged output on failure. The other documents are built by
 * hand: a PDF of nested forms whose innermost drawing repeats a billion times, a PDF holding a
 * large noise image, a PostScript loop that never ends and a truncated PDF. The hand-made PDFs go
 * through assemblePdf, which numbers objects from 1 in list order.
 */
#include "tests/support/PrintedDocuments.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

#include <iostream>

namespace printeddocs {
namespace {

// Milliseconds each external tool may run before it counts as failed.
constexpr int kToolMs = 60000;

// Paper name as Ghostscript's -sPAPERSIZE takes it, with its size in PostScript points.
struct PaperSize
{
    const char* name;
    int widthPt;
    int heightPt;
};

PaperSize sizeOf(Paper paper)
{
    // Any value other than A4 gives letter.
    return paper == Paper::A4 ? PaperSize{"a4", 595, 842} : PaperSize{"letter", 612, 792};
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // True only when the tool finished within the limit, exited normally and returned 0; a program
    // that cannot start also ends up false here.
    const bool done = process.waitForFinished(kToolMs) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done)
        std::cerr << program.toStdString() << " failed: " << process.readAll().toStdString()
                  << "\n";
    return done;
}

QString letterProgram(int pages, Paper paper)
{
    const PaperSize size = sizeOf(paper);
    QString program;
    for (int page = 1; page <= pages; ++page) {
        // The box constants are measured from the page top, while PostScript's y axis points up,
        // so its lower edge is height - top - box height.
        program += QStringLiteral("0 setgray %1 %2 %3 %4 rectfill ")
                       .arg(kBoxLeftPt)
                       .arg(size.heightPt - kBoxTopPt - kBoxHeightPt)
                       .arg(kBoxWidthPt)
                       .arg(kBoxHeightPt);
        // The heading's baseline lies 160 points below the top edge (682 on A4); the 30 text lines
        // start 200 points down and step 16 points, so the last is at 842 - 200 - 464 = 178 on A4.
        program += QStringLiteral("/Helvetica findfont 20 scalefont setfont "
                                  "72 %1 moveto (Letter page %2) show ")
                       .arg(size.heightPt - 160)
                       .arg(page);
        for (int line = 0; line < 30; ++line)
            program += QStringLiteral("/Times-Roman findfont 11 scalefont setfont 72 %1 moveto "
                                      "(The quick brown fox jumps over the lazy dog, %2.) show ")
                           .arg(size.heightPt - 200 - line * 16)
                           .arg(line);
        program += QStringLiteral("showpage ");
    }
    return program;
}

bool makeWithGhostscript(const QString& path, const char* device, int pages, Paper paper)
{
    const PaperSize size = sizeOf(paper);
    // The program is too long for Ghostscript's command line.
    QTemporaryFile program;
    // The program is written and flushed before gs opens the file by name; the temporary file
    // exists until this function returns, after gs has finished.
    if (!program.open() || program.write(letterProgram(pages, paper).toLatin1()) < 0 ||
        !program.flush())
        return false;
    return run(QStringLiteral("gs"),
               {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=") + QLatin1String(device),
                QStringLiteral("-sPAPERSIZE=") + QLatin1String(size.name),
                QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-o"), path, QStringLiteral("-f"),
                program.fileName()});
}

// Writes objects 1..n with a correct cross-reference table.
QByteArray assemblePdf(const QList<QByteArray>& objects)
{
    // Each object's byte offset is recorded before it is appended; the cross-reference table then
    // lists entry 0 as the head of the free list and one 10-digit offset per object, and /Size is
    // the object count plus one.
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray stream(const QByteArray& dictionary, const QByteArray& data)
{
    // /Length is the byte count of data alone; the newline before endstream is not counted.
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
}

} // namespace

bool MakeGhostscriptPdf(const QString& path, int pages, Paper paper)
{
    return makeWithGhostscript(path, "pdfwrite", pages, paper);
}

bool MakeGhostscriptPostScript(const QString& path, int pages, Paper paper)
{
    return makeWithGhostscript(path, "ps2write", pages, paper);
}

bool MakeCairoCopy(const QString& pdf, const QString& path, const char* format)
{
    return run(QStringLiteral("pdftocairo"), {QLatin1Char('-') + QLatin1String(format), pdf, path});
}

QByteArray EndlessPdf()
{
    constexpr int kLevels = 10;
    constexpr int kCopies = 10;
    // 1 catalog, 2 pages, 3 page, 4 contents, 5.. forms (5 the deepest).
    QList<QByteArray> objects;
    // The page draws form 4 + kLevels, object 14, the outermost level.
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               "/Resources << /XObject << /F " +
                   QByteArray::number(4 + kLevels) + " 0 R >> >> >>"
            << stream("", "/F Do");
    // Level k is object 5 + k and draws its inner neighbour, object 4 + k, ten times, so the
    // level-0 shapes are drawn 10^9 times from the page.
    for (int level = 0; level < kLevels; ++level) {
        QByteArray content;
        QByteArray resources;
        if (level == 0) {
            // The innermost form: two unit squares, the second shifted by 0.01.
            content = "0 0 1 1 re f 1 0 0 1 0.01 0 cm 0 0 1 1 re f";
        } else {
            for (int copy = 0; copy < kCopies; ++copy)
                content += "q 0.999 0 0 0.999 0.1 0.1 cm /F Do Q ";
            resources =
                "/Resources << /XObject << /F " + QByteArray::number(4 + level) + " 0 R >> >>";
        }
        objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] " + resources,
                          content);
    }
    return assemblePdf(objects);
}

QByteArray NoisePdf(int side)
{
    // side x side grey bytes from a 32-bit xorshift, stored uncompressed as an 8-bit DeviceGray
    // image drawn 400 points square.
    QByteArray pixels(side * side, Qt::Uninitialized);
    quint32 state = 2463534242u; // xorshift: the same noise on every run
    for (char& pixel : pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        pixel = char(state & 0xff);
    }
    const QByteArray size = QByteArray::number(side);
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
               "/Resources << /XObject << /I 5 0 R >> >> >>"
            << stream("", "q 400 0 0 400 72 300 cm /I Do Q")
            << stream("/Type /XObject /Subtype /Image /Width " + size + " /Height " + size +
                          " /ColorSpace /DeviceGray /BitsPerComponent 8",
                      pixels);
    return assemblePdf(objects);
}

QByteArray EndlessPostScript()
{
    // The loop runs forever, so showpage is never reached.
    return "%!PS-Adobe-3.0\n{ 1 pop } loop\nshowpage\n";
}

QByteArray DamagedPdf()
{
    // Opens the catalog object, then repeats bytes that close nothing properly; no cross-reference
    // table or trailer follows.
    QByteArray pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R\n";
    for (int i = 0; i < 200; ++i)
        pdf += "\x01\xff garbage ] >> endobj (((";
    return pdf;
}

} // namespace printeddocs
