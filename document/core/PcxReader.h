#pragma once

#include "foundation/core/Status.h"

#include <QByteArray>
#include <QImage>

#include <vector>

// Reads ZSoft PCX pictures and DCX files (a directory of PCX pages), which
// stamps may come as and Qt has no reader for. Run-length encoded PCX with
// 1 bit (1 to 4 planes), 8 bits (palette or grey) or 24 bits (three planes)
// per pixel. Every length and offset is checked against the data, so a broken
// or hostile file gives a failure, never a read outside the buffer.
struct PcxPicture
{
    QImage image;
    // Dots per inch from the header; 0 when the header gives none.
    int dpiX = 0;
    int dpiY = 0;
};

namespace PcxReader {
// The largest picture side accepted: a stamp is small, and this keeps a
// header that claims a huge size from asking for gigabytes.
constexpr int kMaxSide = 20000;

// One PCX picture.
Result<PcxPicture> readPcx(const QByteArray& data);
// The pages of a DCX file.
Result<std::vector<PcxPicture>> readDcx(const QByteArray& data);
// Whether data starts like a DCX file (its magic number).
bool isDcx(const QByteArray& data);
// A PCX or a DCX (by its magic): all its pictures, at least one.
Result<std::vector<PcxPicture>> read(const QByteArray& data);

// Entry point for fuzzing: true when data reads as a picture.
bool parsePcxOrDcx(const QByteArray& data);
} // namespace PcxReader
