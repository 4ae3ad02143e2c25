#pragma once

#include <QByteArray>
#include <QString>

// Documents as other programs print them: PDF and PostScript made by
// Ghostscript and by cairo (through pdftocairo), and hostile ones made by hand.
namespace printeddocs {

enum class Paper { A4, Letter };

// A letter of the given number of pages: a heading, lines of text and a black
// box near the top left corner of each page. False when Ghostscript failed.
bool MakeGhostscriptPdf(const QString& path, int pages, Paper paper = Paper::A4);
bool MakeGhostscriptPostScript(const QString& path, int pages, Paper paper = Paper::A4);
// The same document passed through cairo: format "pdf" or "ps".
bool MakeCairoCopy(const QString& pdf, const QString& path, const char* format);

// A well-formed PDF whose one page draws a form that draws a form ... ten
// levels deep, ten times each: rendering it takes practically forever.
QByteArray EndlessPdf();
// A PostScript program that never ends.
QByteArray EndlessPostScript();
// A one-page PDF carrying a picture of random grey pixels, side by side
// pixels, stored without compression: about side * side bytes that no
// compression can shrink.
QByteArray NoisePdf(int side);
// A PDF header followed by nothing that makes sense.
QByteArray DamagedPdf();

// The box drawn on every page: 72 pt from the left, 72 pt below the top,
// 144 pt wide and 36 pt high.
constexpr int kBoxLeftPt = 72;
constexpr int kBoxTopPt = 72;
constexpr int kBoxWidthPt = 144;
constexpr int kBoxHeightPt = 36;

} // namespace printeddocs
