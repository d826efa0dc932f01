// What the user waits for between a new script and its first frame, against a plain Qt prompter
// doing the same: the app's preparation (render, word count, document build, whole layout, the
// first strips; the work of its preparing thread) against QTextDocument::setMarkdown plus the whole
// layout, on the same script, one after the other in each round of the same run. Also the main
// thread's share: swapping the prepared document into a shown ScriptView and painting its first
// frame. Then a new width, 40 pixels narrower: the shown view resized and painted, against the
// peer's document laid out again at that width.
//
// bench_prepare [rounds [case]]   (offscreen platform unless QT_QPA_PLATFORM says otherwise)
#include "Spread.h"
#include "ui/Fonts.h"
#include "ui/prompter/ScriptPreparer.h"
#include "ui/prompter/ScriptView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Lines set apart by blank lines, so that each is a paragraph of its own for both builders (to
// Markdown, lines of one paragraph would join into a single huge block).
QString lines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("Line %1 of the talk, with **bold** and _italic_ words.\n\n").arg(i);
    return text;
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

constexpr double textWidth =
    430 - 2 * (ScriptView::horizontalInset + ScriptView::lineFragmentPadding);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"300 lines", lines(300)},
        {"10k lines", lines(10000)},
        {"100k lines", lines(100000)},
        {"400k lines", lines(400000)},
        {"4k spans, one line", QStringLiteral("**b** *i* `c` ~~s~~ ").repeated(4000)},
        {"16k \"[\"", QStringLiteral("[").repeated(16384)},
    };
    // A case name on the command line after the rounds picks that case alone.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    std::printf("%-20s %26s %26s %12s %22s %22s %22s\n", "script", "app prepare ms min/med/max",
                "setMarkdown+layout ms", "ratio (med)", "app main thread ms", "app new width ms",
                "peer new width ms");
    for (const auto &c : cases) {
        if (!only.isEmpty() && !QString::fromUtf8(c.name).startsWith(only))
            continue;
        std::vector<double> ours, peer, swap, resized, peerResized;
        // Shown across rounds, so that from the second on a swap also lets the previous text go.
        ScriptView view;
        ScriptPreparer preparer;
        view.retireDocument = [&preparer](QTextDocument *document) { preparer.retire(document); };
        view.resize(430, 202);
        // Shown, so that a new size reaches the view at once, as it does in the window.
        view.show();
        QImage frame(view.size(), QImage::Format_RGB32);
        view.render(&frame);
        for (int round = 0; round < rounds; ++round) {
            ScriptPreparer::Request request;
            request.content = c.text;
            request.textWidth = textWidth;
            request.viewHeight = view.height();
            request.strips = view.stripGeometry();
            std::optional<ScriptPreparer::Result> result;
            ours.push_back(timeMs([&] {
                result = ScriptPreparer::build(request);
                ScriptPreparer::renderStrips(*result, 0);
            }));

            QTextDocument document;
            peer.push_back(timeMs([&] {
                // The app's typeface, so that only the way of building differs.
                document.setDefaultFont(Fonts::defaultFont());
                document.setMarkdown(c.text);
                document.setTextWidth(textWidth);
                document.documentLayout()->documentSize();
            }));
            peerResized.push_back(timeMs([&] {
                document.setTextWidth(textWidth - 40);
                document.documentLayout()->documentSize();
            }));

            // The main thread's part: the swap and the first frame.
            swap.push_back(timeMs([&] {
                view.setDocument(result->document.release(), std::move(result->strips));
                view.render(&frame);
            }));
            resized.push_back(timeMs([&] {
                view.resize(view.width() - 40, view.height());
                view.render(&frame);
            }));
            view.resize(430, view.height());
            QCoreApplication::processEvents();
        }
        const Spread a{ours}, b{peer}, s{swap}, r{resized}, p{peerResized};
        std::printf("%-20s %8.1f /%8.1f /%8.1f %8.1f /%8.1f /%8.1f %12.2f %6.2f /%6.2f /%6.2f "
                    "%6.2f /%6.2f /%6.2f %6.1f /%6.1f /%6.1f\n",
                    c.name, a.min(), a.median(), a.max(), b.min(), b.median(), b.max(),
                    a.median() / b.median(), s.min(), s.median(), s.max(), r.min(), r.median(),
                    r.max(), p.min(), p.median(), p.max());
        std::fflush(stdout);
    }
    return 0;
}
