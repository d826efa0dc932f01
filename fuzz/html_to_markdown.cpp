// Feeds arbitrary note bodies to the HTML-to-Markdown conversion: it may not crash or hang, and
// its result is never longer than its input (every step shortens or keeps what it replaces),
// holds no run of three line feeds and has nothing to trim at either end.
//
//   ninja -C build-fuzz fuzz_html_to_markdown      (configured as in fuzz/markdown.cpp)
//   cp -r fuzz/corpus/html_to_markdown build-fuzz/corpus-html
//   build-fuzz/bin/fuzz_html_to_markdown -max_total_time=600 -timeout=5 -max_len=4096 \
//       -dict=fuzz/html_to_markdown.dict build-fuzz/corpus-html
//
// Seeds start with a byte that picks the decoding: "0" for UTF-8, as in fuzz/markdown.cpp.

#include "sources/HtmlToMarkdown.h"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // UTF-8 for readable bodies, or raw UTF-16 so that lone surrogates reach the patterns.
    QString html;
    if (data[0] & 1) {
        html = QString(reinterpret_cast<const QChar *>(data + 1),
                       static_cast<qsizetype>((size - 1) / 2));
    } else {
        html = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                 static_cast<qsizetype>(size - 1));
    }

    const QString markdown = convertHtmlToMarkdown(html);
    if (markdown.size() > html.size())
        fail("the result is longer than the body");
    if (markdown.contains(QStringLiteral("\n\n\n")))
        fail("three line feeds in a row");
    if (markdown != markdown.trimmed())
        fail("blanks left at an end");
    return 0;
}
