// Feeds arbitrary scripts to the renderer and the word counter: neither may crash or hang, and
// every run of the styled text must lie inside it, cover it in order and differ from the next.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCUEBROW_BUILD_FUZZ=ON \
//       -DCUEBROW_BUILD_TESTS=OFF && ninja -C build-fuzz fuzz_markdown
//   cp -r fuzz/corpus/markdown build-fuzz/corpus
//   build-fuzz/bin/fuzz_markdown -fork=4 -max_total_time=660 -timeout=5 -max_len=4096 \
//       -dict=fuzz/markdown.dict build-fuzz/corpus
//
// Seeds start with a byte that picks the decoding (see below): "0" for UTF-8.

#include "render/MarkdownRenderer.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void checkRuns(const StyledText &styled)
{
    qsizetype expectedStart = 0;
    const TextRun *previous = nullptr;
    for (const TextRun &run : styled.runs()) {
        if (run.start != expectedStart)
            fail("runs leave a gap or overlap");
        if (run.length <= 0)
            fail("empty run");
        if (run.start + run.length > styled.length())
            fail("run outside the text");
        if (previous && previous->attributes == run.attributes)
            fail("equal neighbouring runs");
        expectedStart = run.start + run.length;
        previous = &run;
    }
    if (expectedStart != styled.length())
        fail("runs do not cover the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decoding: UTF-8 for readable scripts, or raw UTF-16 so that lone
    // and paired surrogates reach the patterns and the range arithmetic.
    QString text;
    if (data[0] & 1) {
        text = QString(reinterpret_cast<const QChar *>(data + 1),
                       static_cast<qsizetype>((size - 1) / 2));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                 static_cast<qsizetype>(size - 1));
    }

    static const MarkdownRenderer renderer(16, Rgba{0.82, 0.71, 0.55, 1.0});
    checkRuns(renderer.render(text));

    const qint64 words = MarkdownRenderer::wordCount(text);
    if (words < 0 || words > text.size())
        fail("word count out of range");
    return 0;
}
