#pragma once

#include "editor/core/PageSource.h"

#include <QByteArray>
#include <QVector>

// A page's pixels compressed without loss (Zstandard at its fastest level):
// a colour A4 page at 300 dpi takes 35 MB decoded but typically a few
// hundred kilobytes packed, and unpacks in a few milliseconds. Keeps the
// image's format, colour table and resolution.
class PackedPixels : public PageSource
{
public:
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

    PackedPixels(const QImage& image, QByteArray data);

private:
    int m_width;
    int m_height;
    QImage::Format m_format;
    qsizetype m_bytesPerLine;
    QVector<QRgb> m_colorTable;
    int m_dotsPerMeterX;
    int m_dotsPerMeterY;
    QByteArray m_data;
};
