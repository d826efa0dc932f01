// Where the app's memory goes, by owner, as a script is shown, laid out again at 30 widths and
// replaced by 30 new ones: the prompter's own pieces (a ScriptView fed by a ScriptPreparer on its
// thread, as the window does) in one process, the figures taken from the pieces themselves and
// from the allocator (glibc's mallinfo2), beside RSS and PSS. bench/memory.sh measures the whole
// app against the plain prompter; this says which owner a change moved.
//
//   strips     the view's cached strips (count x device width x 512 rows x 4 bytes)
//   frame      the picture the view is painted into (the window's size x 4 bytes)
//   documents  the rest of the heap in use beyond the empty view's: the shown document and
//              anything else that lives with it
//   free       what the allocator's arenas hold free, resident or already given back to the
//              system (glibc leaves trimmed pages in its free lists)
//   rest       RSS less the heap in use: code, fonts, Qt's own mappings and the free pages
//              the allocator still holds resident
//
// bench_memory_owners [lines]   (offscreen platform unless QT_QPA_PLATFORM says otherwise)
#include "ProcessMemory.h"
#include "ui/prompter/ScriptPreparer.h"
#include "ui/prompter/ScriptView.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTextDocument>
#include <QThread>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QString script(int lines, int variant)
{
    QString text;
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("Line %1 of talk %2, with **bold** and _italic_ words.\n\n")
                    .arg(i)
                    .arg(variant);
    return text;
}

constexpr double mb = 1024.0 * 1024.0;

struct Probe
{
    ScriptView &view;
    double baselineInUse = 0;

    double heapInUse() const
    {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd) / mb;
    }
    void print(const char *stage, bool baseline = false)
    {
        const struct mallinfo2 info = mallinfo2();
        const auto [rss, pss] = residentMb();
        const double strips = double(view.cachedStripCount()) *
                              StripCache::deviceLength(view.width(), view.devicePixelRatioF()) *
                              StripCache::stripRows * 4 / mb;
        const double frame = double(view.width()) * view.height() * 4 / mb;
        const double inUse = heapInUse();
        if (baseline)
            baselineInUse = inUse - frame;
        const double documents = inUse - baselineInUse - strips - frame;
        std::printf("%-28s %7.1f %7.1f %7.1f %7.1f %9.1f %9.1f %9.1f %7.1f\n", stage, rss, pss,
                    strips, frame, baseline ? 0.0 : documents, inUse, double(info.fordblks) / mb,
                    rss - inUse);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    ScriptView view;
    ScriptPreparer preparer;
    view.resize(430, 202);
    view.show();
    QImage frame(view.size(), QImage::Format_RGB32);
    view.render(&frame);

    QString content;
    int variant = 0;
    // As the window does: a request for the view's geometry, its result swapped in; a long
    // script laid out at an old width asks for a new one.
    const auto request = [&] {
        ScriptPreparer::Request r;
        r.content = content;
        r.textWidth = view.textWidth();
        r.viewHeight = view.height();
        r.scrollPosition = view.scrollPosition();
        r.strips = view.stripGeometry();
        return preparer.prepare(r);
    };
    quint64 waitingFor = 0;
    quint64 delivered = 0;
    QObject::connect(&preparer, &ScriptPreparer::prepared, &view,
                     [&](const std::shared_ptr<ScriptPreparer::Result> &result) {
                         if (result->generation != preparer.latestGeneration())
                             return;
                         view.setDocument(result->document.release(), std::move(result->strips));
                         view.render(&frame);
                         if (result->complete)
                             delivered = result->generation;
                     });
    QObject::connect(&view, &ScriptView::layoutOutdated, &view, [&] { waitingFor = request(); });
    // The documents the view let go of are deleted on the preparing thread; counted until then.
    int retiring = 0;
    view.retireDocument = [&](QTextDocument *document) {
        ++retiring;
        QObject::connect(
            document, &QObject::destroyed, &view, [&] { --retiring; }, Qt::QueuedConnection);
        preparer.retire(document);
    };
    // Until the newest script is shown whole and the old documents are gone, then until the
    // allocator's figures hold still (it may still be giving memory back).
    const auto settle = [&] {
        while (delivered < waitingFor || retiring > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        size_t last = 0;
        for (int still = 0; still < 3;) {
            QThread::msleep(20);
            QCoreApplication::processEvents();
            const struct mallinfo2 info = mallinfo2();
            const size_t now = info.uordblks + info.fordblks + info.hblkhd;
            still = now == last ? still + 1 : 0;
            last = now;
        }
    };

    Probe probe{view};
    std::printf("%-28s %7s %7s %7s %7s %9s %9s %9s %7s   (MB)\n", "", "RSS", "PSS", "strips",
                "frame", "documents", "heap used", "free", "rest");
    probe.print("empty view", true);

    content = script(lines, variant);
    waitingFor = request();
    settle();
    probe.print(qPrintable(QStringLiteral("%1 lines shown").arg(lines)));

    for (int step = 1; step <= 30; ++step) {
        view.resize(step % 2 == 1 ? 430 - 6 * step : 430 - 6 * (31 - step), view.height());
        view.render(&frame);
        settle();
        if (step == 1)
            probe.print("1 width step");
    }
    probe.print("30 width steps");

    for (int n = 1; n <= 30; ++n) {
        content = script(lines, ++variant);
        waitingFor = request();
        settle();
        if (n == 1)
            probe.print("1 new script");
    }
    probe.print("30 new scripts");
    return 0;
}
