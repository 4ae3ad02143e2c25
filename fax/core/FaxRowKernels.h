#pragma once

#include <QRgb>
#include <QtGlobal>

// The loops over rows of bytes that reducing a page to fax black and white
// spends nearly all its time in. They are compiled twice, once for any
// x86-64 (or other) processor and once for processors with AVX2, whose
// registers take twice the pixels; the reduction picks a set once, by what
// the processor it runs on can do. Both sets compute exactly the same bytes:
// only integer arithmetic is involved.
struct FaxRowKernels
{
    // Per pixel the smaller of lowA and lowB into lowOut and the larger of
    // highA and highB into highOut.
    void (*extremes)(const uchar* lowA, const uchar* lowB, const uchar* highA, const uchar* highB,
                     uchar* lowOut, uchar* highOut, int count);
    // Per pixel the larger of a and b.
    void (*larger)(const uchar* a, const uchar* b, uchar* out, int count);
    // The smallest and the largest value of a row.
    void (*rowExtremes)(const uchar* row, int count, uchar* smallest, uchar* largest);
    // Luminance of opaque pixels (ITU-R BT.601 weights in 256ths).
    void (*luminance)(const QRgb* line, uchar* out, int count);
    // 1 where the larger of highA and highB exceeds the smaller of lowA and
    // lowB by at least strong, else 0; returns whether any pixel is 1.
    bool (*strongEdges)(const uchar* lowA, const uchar* lowB, const uchar* highA,
                        const uchar* highB, int strong, uchar* edge, int count);
    // The crisp-or-diffused decision of a row (see FaxBilevel.cpp): 1 where
    // the pixel is on an edge (edge & edgeMask), or near one (the larger of
    // reachA and reachB) and within tolerance of the darkest (smaller of
    // darkA and darkB) or the lightest (larger of lightA and lightB) level
    // around it.
    void (*crisp)(const uchar* grey, const uchar* darkA, const uchar* darkB, const uchar* lightA,
                  const uchar* lightB, const uchar* edge, uchar edgeMask, const uchar* reachA,
                  const uchar* reachB, int tolerance, uchar* crisp, int count);
    // 1 where grey is below threshold; returns whether any pixel that is not
    // crisp is other than paper white (255).
    bool (*threshold)(const uchar* grey, const uchar* crisp, int threshold, uchar* black,
                      int count);
    // Bytes of 0 and 1 packed eight to a byte, most significant bit first.
    void (*pack)(const uchar* bits, uchar* out, int count);
};

// The set for any processor.
const FaxRowKernels& PortableFaxRowKernels();
// The fastest set this processor can run.
const FaxRowKernels& BestFaxRowKernels();
