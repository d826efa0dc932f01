// The peer the app is measured against: a plain Qt prompter. A frameless 450 x 256 QTextEdit
// without scroll bar or style sheet (colours from its palette) that reads a Markdown file once a
// second (the app's note poll) and shows it with setMarkdown, scrolled by a 16 ms QTimer through
// its scroll bar. Run by bench/stall.sh, bench/paired.sh and bench/prompter_cpu.sh, each on its
// own Xvfb beside the app.
//
// bench_plain_prompter FILE [--careful] [--speed POINTS_PER_SECOND] [--every-frame] [--keys]
//   --careful      builds a fresh document off screen and swaps it in, instead of replacing the
//                  shown one (Qt then lays it out lazily, a slice per timer tick)
//   --speed        auto-scroll speed; the scroll bar moves in whole pixels, so a slow speed
//                  moves the text only now and then
//   --every-frame  moves one pixel on every tick, so that it repaints as often as the app
//   --keys         the app's keys for the same acts: Ctrl+V pastes the clipboard's text (shown,
//                  then written to FILE and synced, on the main thread as a plain program does),
//                  Page Up / Page Down widen / narrow the window by 10 (as the app's width
//                  slider does), Right / Left make the font one point larger / smaller (its font
//                  slider)
#include "ui/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>

namespace {

class KeyActs final : public QObject
{
public:
    std::map<std::pair<int, Qt::KeyboardModifiers::Int>, std::function<void()>> acts;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const auto it = acts.find({key->key(), key->modifiers().toInt()});
        if (it == acts.end())
            return false;
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            it->second();
        event->accept();
        return true;
    }
};

} // namespace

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
    view.setFrameShape(QFrame::NoFrame);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0xd1, 0xb5, 0x8c));
    view.setPalette(palette);
    view.show();

    QByteArray shown;
    std::function<void(const QString &)> show;
    const auto readFile = [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = file.readAll();
        if (bytes == shown)
            return;
        shown = bytes;
        show(QString::fromUtf8(bytes));
    };
    show = [&](const QString &text) {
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
    // Keys taken before the edit sees them: it would scroll by a page or move its cursor.
    KeyActs keys;
    if (args.contains(QStringLiteral("--keys"))) {
        keys.acts[{Qt::Key_V, Qt::ControlModifier}] = [&] {
            const QString text = QApplication::clipboard()->text();
            if (text.isEmpty())
                return;
            show(text);
            shown = text.toUtf8();
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(shown) == shown.size())
                file.commit();
        };
        // Centred, as the app's window stays.
        keys.acts[{Qt::Key_PageUp, Qt::NoModifier}] = [&] {
            view.setGeometry(view.geometry().adjusted(-5, 0, 5, 0));
        };
        keys.acts[{Qt::Key_PageDown, Qt::NoModifier}] = [&] {
            view.setGeometry(view.geometry().adjusted(5, 0, -5, 0));
        };
        const auto fontStep = [&](double points) {
            QFont font = view.document()->defaultFont();
            font.setPointSizeF(font.pointSizeF() + points);
            view.document()->setDefaultFont(font);
        };
        keys.acts[{Qt::Key_Right, Qt::NoModifier}] = [fontStep] { fontStep(1); };
        keys.acts[{Qt::Key_Left, Qt::NoModifier}] = [fontStep] { fontStep(-1); };
        app.installEventFilter(&keys);
    }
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
