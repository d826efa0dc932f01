// The peer the app is measured against: a plain Qt prompter. A frameless 450 x 256 QTextEdit
// that reads a Markdown file once a second and shows it with setMarkdown, scrolled by a 16 ms
// QTimer through its scroll bar. Run by bench/stall.sh and bench/prompter_cpu.sh, each on its own
// Xvfb beside the app.
//
// bench_plain_prompter FILE [--careful] [--speed POINTS_PER_SECOND] [--every-frame]
//   --careful      builds a fresh document off screen and swaps it in, instead of replacing the
//                  shown one (Qt then lays it out lazily, a slice per timer tick)
//   --speed        auto-scroll speed; the scroll bar moves in whole pixels, so a slow speed
//                  moves the text only now and then
//   --every-frame  moves one pixel on every tick, so that it repaints as often as the app
#include "ui/Fonts.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s FILE [--careful] [--speed P] [--every-frame]\n", argv[0]);
        return 2;
    }
    const QString path = args.at(1);
    const bool careful = args.contains(QStringLiteral("--careful"));
    const bool everyFrame = args.contains(QStringLiteral("--every-frame"));
    const qsizetype speedAt = args.indexOf(QStringLiteral("--speed"));
    const double speed =
        speedAt > 0 && speedAt + 1 < args.size() ? args.at(speedAt + 1).toDouble() : 0.0;

    QTextEdit view;
    // The app's typeface, so that only the way of showing differs.
    view.setFont(Fonts::defaultFont());
    view.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    view.setWindowTitle(QStringLiteral("Plain prompter"));
    view.setReadOnly(true);
    view.setGeometry(531, 0, 450, 256);
    view.setStyleSheet(QStringLiteral("QTextEdit { background: black; color: #d1b58c; }"));
    view.show();

    QByteArray shown;
    const auto readFile = [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = file.readAll();
        if (bytes == shown)
            return;
        shown = bytes;
        const QString text = QString::fromUtf8(bytes);
        if (careful) {
            auto *document = new QTextDocument(&view);
            document->setDefaultFont(Fonts::defaultFont());
            document->setMarkdown(text);
            // The edit deletes a document of its own itself; ours go once replaced.
            QTextDocument *old = view.document();
            const bool ours = old && old->parent() == &view;
            view.setDocument(document);
            if (ours)
                delete old;
        } else {
            view.setMarkdown(text);
        }
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, readFile);
    poll.start(1000);
    readFile();

    double position = 0;
    QTimer scroll;
    scroll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        QScrollBar *bar = view.verticalScrollBar();
        position = everyFrame ? bar->value() + 1 : position + speed * 0.016;
        if (position > bar->maximum())
            position = 0;
        bar->setValue(static_cast<int>(position));
    });
    if (speed > 0 || everyFrame)
        scroll.start(16);
    return app.exec();
}
