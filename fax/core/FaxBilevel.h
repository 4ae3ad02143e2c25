#pragma once

#include "foundation/core/Status.h"

#include <QImage>

#include <functional>
#include <vector>

class Page;
struct FaxRowKernels;

// Reduces a page to the black and white the fax carries, as a Format_Mono
// image (index 0 white, 1 black) of the same size and resolution.
//
// A 1-bit page stays as it is, and a page of at most two colours is mapped
// pixel for pixel (the darker colour black). Any other page is a mix of text,
// lines, tints and pictures, and no single rule suits all of them: cutting
// everything at middle grey turns photographs and coloured areas into black
// blobs, while dithering everything frays the edges of text. So the choice
// is made for each pixel from its neighbourhood:
//
// - Near a strong edge (dark ink against light paper, or the reverse), a
//   pixel that belongs to one of the two levels that meet there is cut at
//   middle grey: glyphs and lines stay crisp, and so does the flat tint
//   behind text on a coloured highlight.
// - Everything else (photographs, grey ramps, tints away from text, and the
//   soft middle of an edge inside a picture) is error-diffused. Diffusion
//   keeps the local mean tone at fax resolution where any ordered screen
//   coarse enough to compress well shows its grid; its only cost is a larger
//   Group 4 page for pictures, which text pages do not pay.
//
// Error never crosses from a crisp pixel into a diffused one, so text does not
// scatter dots into the tint around it.
QImage ToFaxBilevel(const QImage& image);
// The same for a page, a band of rows at a time: a page kept packed is never
// unpacked whole (unless it turns out to have at most two colours). A
// failure says why the page cannot be decoded.
Result<QImage> ToFaxBilevel(const Page& page);

// Receives the rows of a page reduced to black and white in order: the row's
// number and its bytes, packed most significant bit first, 1 black, bits
// past the width 0.
using FaxBilevelRowReceiver = std::function<void(int y, const uchar* row)>;
// The reduction a row at a time, for work that needs no image of the whole
// page (the Group 4 coder). A page that turns out to have at most two
// colours is mapped instead, and its rows are then handed over again from
// row 0. A failure says why the page cannot be decoded.
Status ForEachFaxBilevelRow(const Page& page, const FaxRowKernels& kernels,
                            const FaxBilevelRowReceiver& take);

// The decision behind ToFaxBilevel for pages of more than two colours: 1
// where a pixel is cut at middle grey, 0 where it is diffused; one byte a
// pixel, row after row. Exposed so that the decision can be checked on test
// pages.
std::vector<uchar> CrispPixels(const QImage& image);

// The same with a chosen set of row kernels (FaxRowKernels.h), so that both
// sets can be checked against each other on a processor that runs both; the
// functions above use the fastest set the processor has.
QImage ToFaxBilevel(const QImage& image, const FaxRowKernels& kernels);
Result<QImage> ToFaxBilevel(const Page& page, const FaxRowKernels& kernels);
std::vector<uchar> CrispPixels(const QImage& image, const FaxRowKernels& kernels);
