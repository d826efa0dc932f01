#include "ui/prompter/RowBlend.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define CUEBROW_ROWBLEND_AVX2 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace RowBlend {
namespace {

void blendScalar(QRgb *dst, const QRgb *a, const QRgb *b, int n, int w)
{
    for (int i = 0; i < n; ++i) {
        QRgb mixed = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int x = static_cast<int>((a[i] >> shift) & 0xff);
            const int y = static_cast<int>((b[i] >> shift) & 0xff);
            mixed |= static_cast<QRgb>(x + (((y - x) * w + weightOne / 2) >> 15)) << shift;
        }
        dst[i] = mixed;
    }
}

#ifdef __SSE2__
// SSE2 has no rounding multiply: with the difference scaled by 4, the high half of the product
// is ⌊(y − x)·w / 16384⌋, and halving that plus one rounds exactly as the scalar kernel does
// (4·255 and w both fit in 16 bits).
inline __m128i mixSse2(__m128i x, __m128i y, __m128i weight)
{
    const __m128i quarters = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(y, x), 2), weight);
    return _mm_add_epi16(x, _mm_srai_epi16(_mm_add_epi16(quarters, _mm_set1_epi16(1)), 1));
}

// Four pixels a step, the rest one by one.
void blendSse2(QRgb *dst, const QRgb *a, const QRgb *b, int n, int w)
{
    const __m128i weight = _mm_set1_epi16(static_cast<short>(w));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i low = mixSse2(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), weight);
        const __m128i high =
            mixSse2(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), weight);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_packus_epi16(low, high));
    }
    blendScalar(dst + i, a + i, b + i, n - i, w);
}
#endif

#ifdef CUEBROW_ROWBLEND_AVX2
__attribute__((target("avx2"))) inline __m256i mixAvx2(__m256i x, __m256i y, __m256i weight)
{
    return _mm256_add_epi16(x, _mm256_mulhrs_epi16(_mm256_sub_epi16(y, x), weight));
}

// Eight pixels from `i` on.
__attribute__((target("avx2"))) inline void blendEightAvx2(QRgb *dst, const QRgb *a, const QRgb *b,
                                                           int i, __m256i weight)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
    // Unpacking and packing work within each 128-bit lane, so the pixels keep their order.
    const __m256i low =
        mixAvx2(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero), weight);
    const __m256i high =
        mixAvx2(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero), weight);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), _mm256_packus_epi16(low, high));
}

// Eight pixels a step, one rounding multiply per channel: about twice the speed of the SSE2
// loop.
__attribute__((target("avx2"))) void blendAvx2(QRgb *dst, const QRgb *a, const QRgb *b, int n,
                                               int w)
{
    if (n < 8) {
#ifdef __SSE2__
        blendSse2(dst, a, b, n, w);
#else
        blendScalar(dst, a, b, n, w);
#endif
        return;
    }
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(w));
    for (int i = 0; i + 8 <= n; i += 8)
        blendEightAvx2(dst, a, b, i, weight);
    // The last pixels as the last eight, some of them again: the target is not a source.
    if (n % 8 != 0)
        blendEightAvx2(dst, a, b, n - 8, weight);
}
#endif

} // namespace

std::vector<NamedKernel> kernels()
{
    std::vector<NamedKernel> found{{"scalar", blendScalar}};
#ifdef __SSE2__
    found.push_back({"sse2", blendSse2});
#endif
#ifdef CUEBROW_ROWBLEND_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        found.push_back({"avx2", blendAvx2});
#endif
    return found;
}

Kernel fastest()
{
    static const Kernel chosen = kernels().back().kernel;
    return chosen;
}

Ink findInk(const QRgb *pixels, int width, QRgb background)
{
    int first = 0;
    while (first < width && pixels[first] == background)
        ++first;
    int last = width;
    while (last > first && pixels[last - 1] == background)
        --last;
    return first < last ? Ink{first, last} : Ink{};
}

Ink inkBetween(const Row &above, const Row &below, int column, int width)
{
    int first = width;
    int last = 0;
    for (const Ink &ink : {above.ink, below.ink}) {
        if (!ink.isEmpty()) {
            first = std::min(first, ink.first - column);
            last = std::max(last, ink.last - column);
        }
    }
    first = std::max(first, 0);
    last = std::min(last, width);
    return first < last ? Ink{first, last} : Ink{};
}

void blendInk(QRgb *target, const Row &above, const Row &below, int column, int width, Ink ink,
              int weight, QRgb background, Kernel kernel)
{
    if (weight == 0) {
        std::memcpy(target, above.pixels + column, width * sizeof(QRgb));
        return;
    }
    if (ink.isEmpty()) {
        std::fill_n(target, width, background);
        return;
    }
    std::fill_n(target, ink.first, background);
    kernel(target + ink.first, above.pixels + column + ink.first, below.pixels + column + ink.first,
           ink.last - ink.first, weight);
    std::fill_n(target + ink.last, width - ink.last, background);
}

} // namespace RowBlend
