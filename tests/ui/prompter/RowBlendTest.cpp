#include "ui/prompter/RowBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using RowBlend::Ink;
using RowBlend::Row;

// Opaque pixels of random channels, or of channels only 0 and 255 (the largest differences,
// where rounding and 16-bit overflow show first).
std::vector<QRgb> randomRow(int n, std::mt19937 &random, bool extremes = false)
{
    std::vector<QRgb> row(static_cast<size_t>(n));
    for (QRgb &pixel : row) {
        const auto channel = [&] {
            return extremes ? (random() & 1) * 255 : static_cast<int>(random() & 0xff);
        };
        pixel = qRgb(channel(), channel(), channel());
    }
    return row;
}

// The weights at the ends, around the halves and the quarters, and odd ones between.
constexpr int weights[] = {0,     1,     63,    64,    127,   128,   129,   8191,  8192,
                           16383, 16384, 16385, 24576, 30001, 32639, 32704, 32766, 32767};

} // namespace

TEST(RowBlend, TheScalarKernelIsTheLinearBlendRoundedHalfUp)
{
    for (const int w : weights) {
        for (const int x : {0, 1, 2, 100, 127, 128, 254, 255}) {
            for (const int y : {0, 1, 2, 100, 127, 128, 254, 255}) {
                const QRgb a = qRgb(x, y, x), b = qRgb(y, x, 255 - x);
                QRgb mixed = 0;
                RowBlend::kernels().front().kernel(&mixed, &a, &b, 1, w);
                const auto expected = [w](int from, int to) {
                    return static_cast<int>(std::floor(from + (to - from) * w / 32768.0 + 0.5));
                };
                EXPECT_EQ(qRed(mixed), expected(x, y)) << x << " to " << y << " at " << w;
                EXPECT_EQ(qGreen(mixed), expected(y, x)) << y << " to " << x << " at " << w;
                EXPECT_EQ(qBlue(mixed), expected(x, 255 - x)) << x << " at " << w;
                EXPECT_EQ(qAlpha(mixed), 255);
            }
        }
    }
}

TEST(RowBlend, EveryKernelGivesTheScalarPixelsAndWritesNoFurther)
{
    const std::vector<RowBlend::NamedKernel> kernels = RowBlend::kernels();
    ASSERT_STREQ(kernels.front().name, "scalar");
    EXPECT_EQ(RowBlend::fastest(), kernels.back().kernel);
    // Widths below, at and around each vector step (4 and 8 pixels), the remainders of both, and
    // whole rows of a view at 1x and 2x.
    const int widths[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   9,  11,
                          12, 15, 16, 17, 23, 31, 33, 64, 430, 861};
    // Sources and target at each offset from a 16-byte boundary.
    const int offsets[] = {0, 1, 2, 3};
    constexpr QRgb guard = 0x12345678;
    std::mt19937 random(23);
    for (const auto &[name, kernel] : kernels) {
        for (const int n : widths) {
            for (const int w : weights) {
                for (const bool extremes : {false, true}) {
                    const int offset = offsets[random() % 4];
                    const std::vector<QRgb> a = randomRow(n + offset, random, extremes);
                    const std::vector<QRgb> b = randomRow(n + offset, random, extremes);
                    std::vector<QRgb> expected(static_cast<size_t>(n));
                    kernels.front().kernel(expected.data(), a.data() + offset, b.data() + offset, n,
                                           w);
                    std::vector<QRgb> target(static_cast<size_t>(n + offset + 8), guard);
                    kernel(target.data() + offset, a.data() + offset, b.data() + offset, n, w);
                    const auto where = [&] {
                        return testing::Message()
                               << name << ", " << n << " pixels at +" << offset << ", weight " << w;
                    };
                    EXPECT_EQ(
                        std::vector<QRgb>(target.begin() + offset, target.begin() + offset + n),
                        expected)
                        << where();
                    for (int i = 0; i < offset; ++i)
                        EXPECT_EQ(target[static_cast<size_t>(i)], guard) << where();
                    for (size_t i = static_cast<size_t>(n + offset); i < target.size(); ++i)
                        EXPECT_EQ(target[i], guard) << where();
                }
            }
        }
    }
}

TEST(RowBlend, InkIsWhatDiffersFromTheBackground)
{
    const QRgb bg = qRgb(10, 20, 30), ink = qRgb(10, 20, 31);
    const struct
    {
        std::vector<QRgb> row;
        Ink expected;
    } cases[] = {
        {{}, {}},
        {{bg, bg, bg}, {}},
        {{ink}, {0, 1}},
        {{bg, ink, bg, ink, bg, bg}, {1, 4}},
        {{ink, bg, bg, ink}, {0, 4}},
    };
    for (const auto &c : cases) {
        const Ink found = RowBlend::findInk(c.row.data(), static_cast<int>(c.row.size()), bg);
        EXPECT_EQ(found.isEmpty(), c.expected.isEmpty()) << c.row.size();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(found, c.expected) << c.row.size();
        }
    }
}

// Mixing only between the inks must give what mixing the whole row gives, since background
// mixed with background is background.
TEST(RowBlend, BlendingOnlyTheInkGivesTheWholeRowsBlend)
{
    const QRgb bg = qRgb(16, 16, 24);
    constexpr int rowWidth = 64;
    // A row of background with random ink over `ink`.
    std::mt19937 random(5);
    const auto rowWith = [&](Ink ink) {
        std::vector<QRgb> pixels(rowWidth, bg);
        const std::vector<QRgb> noise = randomRow(rowWidth, random);
        for (int i = ink.first; i < ink.last; ++i)
            pixels[static_cast<size_t>(i)] = noise[static_cast<size_t>(i)];
        // The ends of the ink are ink, whatever the noise.
        if (!ink.isEmpty()) {
            pixels[static_cast<size_t>(ink.first)] = qRgb(255, 255, 255);
            pixels[static_cast<size_t>(ink.last - 1)] = qRgb(0, 0, 0);
        }
        return pixels;
    };
    const struct
    {
        const char *what;
        Ink above, below;
        // The view's columns of the picture.
        int column, width;
        Ink expected;
    } cases[] = {
        {"ink in the upper row only", {10, 20}, {}, 0, rowWidth, {10, 20}},
        {"ink in the lower row only", {}, {30, 33}, 0, rowWidth, {30, 33}},
        {"the inks apart, mixed from the first to the last",
         {5, 9},
         {40, 64},
         0,
         rowWidth,
         {5, 64}},
        {"one ink within the other", {2, 60}, {20, 21}, 0, rowWidth, {2, 60}},
        {"from a column on", {5, 30}, {12, 40}, 10, 40, {0, 30}},
        {"cut at the view's right edge", {5, 30}, {12, 40}, 0, 20, {5, 20}},
        {"ink left of the view", {0, 8}, {2, 9}, 9, 50, {}},
        {"background in both", {}, {}, 0, rowWidth, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRgb> above = rowWith(c.above), below = rowWith(c.below);
        const Row upper{above.data(), RowBlend::findInk(above.data(), rowWidth, bg)};
        const Row lower{below.data(), RowBlend::findInk(below.data(), rowWidth, bg)};
        const Ink ink = RowBlend::inkBetween(upper, lower, c.column, c.width);
        EXPECT_EQ(ink.isEmpty(), c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(ink, c.expected);
        }
        for (const int w : {0, 1, 9000, 16384, 32767}) {
            for (const auto &[name, kernel] : RowBlend::kernels()) {
                std::vector<QRgb> whole(static_cast<size_t>(c.width));
                RowBlend::kernels().front().kernel(whole.data(), above.data() + c.column,
                                                   below.data() + c.column, c.width, w);
                std::vector<QRgb> target(static_cast<size_t>(c.width), qRgb(1, 2, 3));
                RowBlend::blendInk(target.data(), upper, w == 0 ? Row{} : lower, c.column, c.width,
                                   ink, w, bg, kernel);
                EXPECT_EQ(target, whole) << name << " at weight " << w;
            }
        }
    }
}
