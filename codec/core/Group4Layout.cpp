/*
 * Marks a page as one-bit, min-is-white, Group 4 compressed data and writes already coded strips
 * into it untouched. The layout must be set before the strips go in, because libtiff places each
 * strip by the width, the height and the rows per strip.
 */
#include "codec/core/Group4Layout.h"

bool SetGroup4Layout(TIFF* tiff, uint32_t width, uint32_t height, uint32_t rowsPerStrip)
{
    // The chain stops at the first field libtiff refuses and leaves the later ones unset, so false
    // does not say which field failed.
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) == 1 &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) == 1 &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
           TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 1;
}

bool WriteRawStrips(TIFF* tiff, const std::vector<QByteArray>& strips)
{
    for (size_t s = 0; s < strips.size(); ++s) {
        QByteArray data = strips[s]; // libtiff takes a writable buffer
        // Strip s takes the s-th buffer. On a negative return, the strips written before it stay
        // in the file.
        if (TIFFWriteRawStrip(tiff, static_cast<uint32_t>(s), data.data(),
                              static_cast<tmsize_t>(data.size())) < 0)
            return false;
    }
    return true;
}
