#include "editor/core/LayerOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kFull = 255;

int Clamp(int value)
{
    return std::clamp(value, 0, kFull);
}

// --- One colour channel: a is the value under the layer, b the layer's. ---

int Normal(int, int b)
{
    return b;
}
int Add(int a, int b)
{
    return Clamp(a + b);
}
int Difference(int a, int b)
{
    return std::abs(a - b);
}
int Divide(int a, int b)
{
    return Clamp(a * 256 / (b + 1));
}
int Multiply(int a, int b)
{
    return a * b / kFull;
}
int Or(int a, int b)
{
    return a | b;
}
int And(int a, int b)
{
    return a & b;
}
int Xor(int a, int b)
{
    return a ^ b;
}
int Lighten(int a, int b)
{
    return std::max(a, b);
}
int Darken(int a, int b)
{
    return std::min(a, b);
}
int Average(int a, int b)
{
    return (a + b) / 2;
}
int Screen(int a, int b)
{
    return kFull - (kFull - a) * (kFull - b) / kFull;
}
int Negation(int a, int b)
{
    return kFull - std::abs(kFull - a - b);
}
int Exclusion(int a, int b)
{
    return a + b - 2 * a * b / kFull;
}
int HardLightOf(int base, int light)
{
    return light < 128 ? 2 * base * light / kFull
                       : kFull - 2 * (kFull - base) * (kFull - light) / kFull;
}
int Overlay(int a, int b)
{
    return HardLightOf(b, a);
}
int HardLight(int a, int b)
{
    return HardLightOf(a, b);
}
int SoftLight(int a, int b)
{
    return ((kFull - a) * (a * b / kFull) + a * Screen(a, b)) / kFull;
}
int XFader(int a, int b)
{
    return a + (b - a) * b / kFull;
}
int Dodge(int base, int light)
{
    return light == kFull ? kFull : Clamp(base * kFull / (kFull - light));
}
int Burn(int base, int dark)
{
    return dark == 0 ? 0 : Clamp(kFull - (kFull - base) * kFull / dark);
}
int ColorEdge(int a, int b)
{
    return Dodge(a, b);
}
int ColorBurn(int a, int b)
{
    return Burn(a, b);
}
int InverseColorDodge(int a, int b)
{
    return Dodge(b, a);
}
int InverseColorBurn(int a, int b)
{
    return Burn(b, a);
}
int SoftDodge(int a, int b)
{
    if (a + b <= kFull)
        return b == kFull ? kFull : Clamp(a * 128 / (kFull - b));
    return Clamp(kFull - (kFull - b) * 128 / a);
}
int SoftBurn(int a, int b)
{
    if (a + b <= kFull)
        return a == kFull ? kFull : Clamp(b * 128 / (kFull - a));
    return Clamp(kFull - (kFull - a) * 128 / b);
}
int Reflect(int a, int b)
{
    return b == kFull ? kFull : Clamp(a * a / (kFull - b));
}
int Glow(int a, int b)
{
    return Reflect(b, a);
}
int Freeze(int a, int b)
{
    return b == 0 ? 0 : Clamp(kFull - (kFull - a) * (kFull - a) / b);
}
int Heat(int a, int b)
{
    return Freeze(b, a);
}
int Subtractive(int a, int b)
{
    return Clamp(a + b - kFull);
}
int Interpolation(int a, int b)
{
    const double pi = 3.14159265358979323846;
    return Clamp(static_cast<int>(
        std::lround(128.0 - 64.0 * std::cos(pi * a / kFull) - 64.0 * std::cos(pi * b / kFull))));
}
int Stamp(int a, int b)
{
    return Clamp(a + 2 * b - 256);
}

template <int (*Channel)(int, int)> QRgb Separable(QRgb under, QRgb over)
{
    return qRgb(Channel(qRed(under), qRed(over)), Channel(qGreen(under), qGreen(over)),
                Channel(qBlue(under), qBlue(over)));
}

// --- Whole pixels. ---

QRgb RedOf(QRgb under, QRgb over)
{
    return qRgb(qRed(over), qGreen(under), qBlue(under));
}
QRgb GreenOf(QRgb under, QRgb over)
{
    return qRgb(qRed(under), qGreen(over), qBlue(under));
}
QRgb BlueOf(QRgb under, QRgb over)
{
    return qRgb(qRed(under), qGreen(under), qBlue(over));
}

// Hue, saturation and luminosity as in the usual non-separable blend modes,
// on channels from 0.0 to 1.0.
struct Rgb
{
    double r, g, b;
};
Rgb ToRgb(QRgb c)
{
    return {qRed(c) / 255.0, qGreen(c) / 255.0, qBlue(c) / 255.0};
}
QRgb FromRgb(const Rgb& c)
{
    auto channel = [](double v) { return Clamp(static_cast<int>(std::lround(v * kFull))); };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}
double Lum(const Rgb& c)
{
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}
Rgb ClipColor(Rgb c)
{
    const double l = Lum(c);
    const double n = std::min({c.r, c.g, c.b});
    const double x = std::max({c.r, c.g, c.b});
    auto fix = [&](double& v) {
        if (n < 0.0)
            v = l + (v - l) * l / (l - n);
        if (x > 1.0)
            v = l + (v - l) * (1.0 - l) / (x - l);
    };
    fix(c.r);
    fix(c.g);
    fix(c.b);
    return c;
}
Rgb SetLum(Rgb c, double l)
{
    const double d = l - Lum(c);
    return ClipColor({c.r + d, c.g + d, c.b + d});
}
double Sat(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}
Rgb SetSat(Rgb c, double s)
{
    double* v[3] = {&c.r, &c.g, &c.b};
    std::sort(std::begin(v), std::end(v), [](double* x, double* y) { return *x < *y; });
    double& min = *v[0];
    double& mid = *v[1];
    double& max = *v[2];
    if (max > min) {
        mid = (mid - min) * s / (max - min);
        max = s;
    } else {
        mid = max = 0.0;
    }
    min = 0.0;
    return c;
}
QRgb HueOf(QRgb under, QRgb over)
{
    const Rgb a = ToRgb(under);
    return FromRgb(SetLum(SetSat(ToRgb(over), Sat(a)), Lum(a)));
}
QRgb SaturationOf(QRgb under, QRgb over)
{
    const Rgb a = ToRgb(under);
    return FromRgb(SetLum(SetSat(a, Sat(ToRgb(over))), Lum(a)));
}
QRgb ColorOf(QRgb under, QRgb over)
{
    return FromRgb(SetLum(ToRgb(over), Lum(ToRgb(under))));
}
QRgb LuminosityOf(QRgb under, QRgb over)
{
    return FromRgb(SetLum(ToRgb(under), Lum(ToRgb(over))));
}

// a = the channel under the layer, b = the layer's channel, 255 = full.
const std::array<LayerOperation, Layer::kOperationCount> kOperations = {{
    {"Normal", Separable<Normal>},               // b
    {"Add (Additive)", Separable<Add>},          // min(a + b, 255)
    {"Sub (Difference)", Separable<Difference>}, // |a - b|
    {"Div", Separable<Divide>},                  // min(a * 256 / (b + 1), 255)
    {"Mul", Separable<Multiply>},                // a * b / 255
    {"OR", Separable<Or>},                       // a | b, bit by bit
    {"AND", Separable<And>},                     // a & b, bit by bit
    {"XOR", Separable<Xor>},                     // a ^ b, bit by bit
    {"MAX (Lighten)", Separable<Lighten>},       // max(a, b)
    {"MIN (Darken)", Separable<Darken>},         // min(a, b)
    {"Average", Separable<Average>},             // (a + b) / 2
    {"Screen", Separable<Screen>},               // 255 - (255 - a)(255 - b) / 255
    {"Negation", Separable<Negation>},           // 255 - |255 - a - b|
    {"Exclusion", Separable<Exclusion>},         // a + b - 2ab / 255
    {"Overlay", Separable<Overlay>},             // HardLight with a and b swapped
    {"HardLight", Separable<HardLight>},         // b < 128 ? 2ab/255 : 255 - 2(255-a)(255-b)/255
    {"SoftLight", Separable<SoftLight>},         // ((255 - a) * ab/255 + a * Screen) / 255
    {"XFader", Separable<XFader>},               // a + (b - a) * b / 255: fades toward bright b
    {"ColorEdge", Separable<ColorEdge>},         // dodge: b = 255 ? 255 : a * 255 / (255 - b)
    {"ColorBurn", Separable<ColorBurn>},         // b = 0 ? 0 : 255 - (255 - a) * 255 / b
    {"InverseColorDodge", Separable<InverseColorDodge>}, // dodge with a and b swapped
    {"InverseColorBurn", Separable<InverseColorBurn>},   // burn with a and b swapped
    {"SoftDodge", Separable<SoftDodge>},     // a + b <= 255 ? a*128/(255-b) : 255 - (255-b)*128/a
    {"SoftBurn", Separable<SoftBurn>},       // a + b <= 255 ? b*128/(255-a) : 255 - (255-a)*128/b
    {"Reflect", Separable<Reflect>},         // b = 255 ? 255 : a² / (255 - b)
    {"Glow", Separable<Glow>},               // Reflect with a and b swapped
    {"Freeze", Separable<Freeze>},           // b = 0 ? 0 : 255 - (255 - a)² / b
    {"Eat", Separable<Heat>},                // Freeze with a and b swapped
    {"Subtractive", Separable<Subtractive>}, // max(a + b - 255, 0)
    {"Interpolation", Separable<Interpolation>}, // 128 - 64 cos(pi a/255) - 64 cos(pi b/255)
    {"Stamp", Separable<Stamp>},                 // a + 2b - 256, within 0..255
    {"Red", RedOf},                              // red from the layer, green and blue from under
    {"Green", GreenOf},                          // green from the layer, the rest from under
    {"Blue", BlueOf},                            // blue from the layer, the rest from under
    {"Hue", HueOf},               // the layer's hue, saturation and luminosity from under
    {"Saturation", SaturationOf}, // the layer's saturation, hue and luminosity from under
    {"Color", ColorOf},           // the layer's hue and saturation, luminosity from under
    {"Luminosity", LuminosityOf}, // the layer's luminosity, hue and saturation from under
}};

int Mix(int from, int to, int weight, int total)
{
    return total == 0 ? from : from + (to - from) * weight / total;
}

} // namespace

const std::array<LayerOperation, Layer::kOperationCount>& LayerOperations()
{
    return kOperations;
}

QRgb ComposeLayerPixel(int operation, QRgb under, QRgb over)
{
    const int sourceAlpha = qAlpha(over);
    if (sourceAlpha == 0)
        return under;
    const int underAlpha = qAlpha(under);
    const bool known = operation >= 0 && operation < Layer::kOperationCount;
    const QRgb blended =
        known ? kOperations[static_cast<size_t>(operation)].blend(under, over) : over;
    // Where nothing lies under the layer its own colour shows, unchanged by
    // the formula; then the usual "over" composition with the layer's alpha.
    const int r = Mix(qRed(over), qRed(blended), underAlpha, kFull);
    const int g = Mix(qGreen(over), qGreen(blended), underAlpha, kFull);
    const int b = Mix(qBlue(over), qBlue(blended), underAlpha, kFull);
    const int outAlpha = sourceAlpha + underAlpha * (kFull - sourceAlpha) / kFull;
    if (outAlpha == 0)
        return 0;
    const int underWeight = underAlpha * (kFull - sourceAlpha) / kFull;
    auto channel = [&](int source, int below) {
        return Clamp((source * sourceAlpha + below * underWeight + outAlpha / 2) / outAlpha);
    };
    return qRgba(channel(r, qRed(under)), channel(g, qGreen(under)), channel(b, qBlue(under)),
                 outAlpha);
}

void ComposeLayerImage(QImage& target, const QImage& source, QPoint at, const QRect& clip,
                       int operation)
{
    const QRect area = clip.intersected(target.rect()).intersected(QRect(at, source.size()));
    if (area.isEmpty())
        return;
    const bool opaqueTarget = target.format() == QImage::Format_RGB32;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb over = in[x - at.x()];
            if (qAlpha(over) == 0)
                continue;
            const QRgb under = opaqueTarget ? (out[x] | 0xff000000u) : qUnpremultiply(out[x]);
            const QRgb composed = ComposeLayerPixel(operation, under, qUnpremultiply(over));
            out[x] = opaqueTarget ? (composed | 0xff000000u) : qPremultiply(composed);
        }
    }
}
