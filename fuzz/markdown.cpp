// Feeds arbitrary scripts to the renderer and the word counter: neither may crash or hang, and
// every run of the styled text must lie inside it, cover it in order and differ from the next.
// The scans that stand in for regular expressions must give what the expressions give, and the
// one-pass inline styling what styling span by span gives (tests/render/SpanBySpan.h).
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCUEBROW_BUILD_FUZZ=ON \
//       -DCUEBROW_BUILD_TESTS=OFF && ninja -C build-fuzz fuzz_markdown
//   cp -r fuzz/corpus/markdown build-fuzz/corpus
//   build-fuzz/bin/fuzz_markdown -fork=4 -max_total_time=660 -timeout=5 -max_len=4096 \
//       -dict=fuzz/markdown.dict build-fuzz/corpus
//
// Seeds start with a byte that picks the decoding (see below): "0" for UTF-8.

#include "render/IcuRegex.h"
#include "render/LinkStripper.h"
#include "render/ListMarkerStripper.h"
#include "render/MarkdownRenderer.h"
#include "render/SpanBySpan.h"

#include <QList>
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

void checkScans(const QString &text)
{
    static const IcuRegex links(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"));
    static const IcuRegex images(QStringLiteral("!\\[[^\\]]*\\]\\([^)]+\\)"));
    static const IcuRegex bullets(QStringLiteral("(?m)^\\s*[-*+]\\s+"));
    static const IcuRegex numbers(QStringLiteral("(?m)^\\s*\\d+\\.\\s+"));
    if (LinkStripper::unwrapLinks(text) != links.replaceAll(text, QStringLiteral("$1")))
        fail("link scan differs from the expression");
    if (LinkStripper::removeImages(text) != images.replaceAll(text, QString()))
        fail("image scan differs from the expression");
    using ListMarkerStripper::Marker;
    if (ListMarkerStripper::strip(text, Marker::bullet) != bullets.replaceAll(text, QString()))
        fail("bullet scan differs from the expression");
    if (ListMarkerStripper::strip(text, Marker::number) != numbers.replaceAll(text, QString()))
        fail("number scan differs from the expression");
}

void checkInlineStyling(const MarkdownRenderer &renderer, const QString &text)
{
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QString lineText = line.toString();
        const StyledText actual = renderer.applyInlineFormatting(lineText);
        const StyledText expected =
            SpanBySpan::format(lineText, renderer.baseFont(), renderer.textColor());
        if (actual.text() != expected.text() || actual.runs() != expected.runs())
            fail("inline styling differs from styling span by span");
    }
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
    checkInlineStyling(renderer, text);
    checkScans(text);

    const qint64 words = MarkdownRenderer::wordCount(text);
    if (words < 0 || words > text.size())
        fail("word count out of range");
    return 0;
}
