#pragma once

#include "editor/core/Layer.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <array>

// The "Operation" of a layer: how its pixels combine with what lies under
// them. Each code has one formula of ours, kept in one table, so that the view,
// the flattening of a page, merging and the thumbnails all draw it alike.
struct LayerOperation
{
    // The entry of the "Operation" list, in English.
    const char* name;
    // The colour the layer's pixel `over` makes of the pixel `under`, both
    // taken as opaque; how much of it shows is the layer's opacity there.
    QRgb (*blend)(QRgb under, QRgb over);
};

// Indexed by the operation code (0 "Normal" to 37 "Luminosity").
const std::array<LayerOperation, Layer::kOperationCount>& LayerOperations();

// The whole composition of one pixel: `over` (not premultiplied, its alpha
// already including the layer's transparency) on `under` (not
// premultiplied) with the operation's formula. An unknown code counts as
// Normal.
QRgb ComposeLayerPixel(int operation, QRgb under, QRgb over);

// Composes `source` (ARGB32 premultiplied, its top-left pixel at `at` in the
// target's pixels) onto `target` (ARGB32 premultiplied or RGB32) with the
// operation, touching only `clip` (target pixels).
void ComposeLayerImage(QImage& target, const QImage& source, QPoint at, const QRect& clip,
                       int operation);
