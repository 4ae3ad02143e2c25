#pragma once

#include "codec/core/Group4Decoder.h"
#include "foundation/core/Status.h"
#include "page/core/PageSource.h"

#include <QByteArray>
#include <QImage>

#include <vector>

// A 1-bit page as it was stored in its file: CCITT Group 4 strips, rows most
// significant bit first, 0 = white. Kept with a page read from such a file so
// that the fax image can take the strips as they are instead of decoding and
// encoding the page again, and so that the pixels need not be decoded before
// someone looks at them.
class EncodedStrips : public PageSource
{
public:
    EncodedStrips(int width, int height, int rowsPerStrip, std::vector<QByteArray> strips);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int rowsPerStrip() const { return m_rowsPerStrip; }
    const std::vector<QByteArray>& strips() const { return m_strips; }
    qint64 byteCount() const override;

    // The pixels as a 1-bit page (Format_Mono, index 0 white, 1 black), or a
    // failure saying why the data cannot be decoded. warned, if given, tells
    // whether the decoder had to make up for flaws (rows cut short), so that
    // such data can be kept from going anywhere as it is. Safe from any
    // thread.
    Result<QImage> decode(bool* warned = nullptr) const override;
    // Whether every strip holds its rows coded exactly as the standard lays
    // them down (Group4Decoder), checked without writing pixels.
    bool isCodedCleanly() const override;
    // The pixels through the general TIFF codec alone, which makes up for
    // flaws and says so through warned: what decode() falls back on for data
    // the strict decoder refuses.
    Result<QImage> decodeTolerantly(bool* warned) const;

private:
    // Every strip through the strict decoder, rows handed to take if given;
    // false when it refuses the data.
    bool decodeStrips(const Group4Decoder::RowReceiver& take) const;
    // The pixels through the strict decoder; a null image when it refuses
    // the data (or there is no memory for it).
    QImage decodeStrictly() const;

    int m_width;
    int m_height;
    int m_rowsPerStrip;
    std::vector<QByteArray> m_strips;
};
