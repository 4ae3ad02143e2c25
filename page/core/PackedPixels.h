#pragma once

#include "page/core/PageSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVector>

#include <vector>

// A page's pixels compressed without loss (Zstandard at its fastest level):
// a colour A4 page at 300 dpi takes 35 MB decoded but typically a few
// hundred kilobytes packed, and unpacks in a few milliseconds. Keeps the
// image's format, colour table and resolution.
//
// The rows are packed a few at a time, each lot a frame of its own: a band
// of rows then unpacks straight into the band's memory, where one frame for
// the whole page had to go through the decoder's own window of several
// hundred kilobytes, made afresh and copied out of for every page.
class PackedPixels : public PageSource
{
public:
    static constexpr int kRowsPerFrame = 32;

    // Packs the image; nullptr when it cannot be (no memory for the packed
    // form), and the caller keeps the image as it is.
    static std::shared_ptr<const PackedPixels> pack(const QImage& image);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    qint64 byteCount() const override { return m_data.size(); }
    Result<QImage> decode(bool* warned = nullptr) const override;
    bool readsInBands() const override { return true; }
    // Unpacks into a buffer of a band's rows only.
    Status readBands(int rows, const PageBandReceiver& take) const override;

    // data holds one frame of rowsPerFrame rows after the other (the last
    // may hold fewer), each ending where frameEnds says.
    PackedPixels(const QImage& image, QByteArray data, std::vector<qsizetype> frameEnds,
                 int rowsPerFrame);
    // data holds all rows in one frame.
    PackedPixels(const QImage& image, QByteArray data);

private:
    QByteArrayView frame(int index) const;
    // The rows the frame holds.
    int frameRows(int index) const;

    int m_width;
    int m_height;
    QImage::Format m_format;
    qsizetype m_bytesPerLine;
    QVector<QRgb> m_colorTable;
    int m_dotsPerMeterX;
    int m_dotsPerMeterY;
    QByteArray m_data;
    std::vector<qsizetype> m_frameEnds;
    int m_rowsPerFrame;
};
