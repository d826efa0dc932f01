#pragma once

#include <QRgb>

#include <vector>

// The per-row arithmetic of the two-slice blend: each pixel of a frame between two whole-pixel
// positions mixes a row of the picture with the row below it. Auto-scroll runs this over the
// whole view every frame, so it has one kernel per instruction set, all giving the same pixels,
// and skips the background around the text, which needs no mixing.
namespace RowBlend {

// Weights of the second row are in 1/32768, below 1: what one 16-bit multiply can take.
constexpr int weightOne = 32768;

// dst = a + (b − a)·w / 32768 per channel, rounded half up, for `n` opaque pixels; w in
// [0, 32768). The target may be neither source.
using Kernel = void (*)(QRgb *dst, const QRgb *a, const QRgb *b, int n, int w);

struct NamedKernel
{
    const char *name;
    Kernel kernel;
};
// Every kernel this CPU runs, the scalar one first and the fastest last.
std::vector<NamedKernel> kernels();
// The fastest of them, chosen once.
Kernel fastest();

// The columns [first, last) of a row that hold anything but the background; an empty range for
// a row of background only.
struct Ink
{
    int first = 0;
    int last = 0;
    bool isEmpty() const { return first >= last; }
    bool operator==(const Ink &) const = default;
};
Ink findInk(const QRgb *pixels, int width, QRgb background);

// A row of the picture and its ink.
struct Row
{
    const QRgb *pixels = nullptr;
    Ink ink;
};

// The columns of `width` pixels, from column `column` of the source rows on, where either row
// has ink: outside them the blend is background. Empty when both are background there.
Ink inkBetween(const Row &above, const Row &below, int column, int width);

// Writes `width` pixels of the blend of `above` and `below` (source columns from `column` on) at
// `weight` of the second into `target`: the kernel over `ink` (from inkBetween()), the background
// elsewhere. A weight of 0 copies `above`, and `below` is not read.
void blendInk(QRgb *target, const Row &above, const Row &below, int column, int width, Ink ink,
              int weight, QRgb background, Kernel kernel = fastest());

} // namespace RowBlend
