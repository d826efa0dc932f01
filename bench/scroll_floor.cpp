// What auto-scroll costs before anything is drawn: the app's display-link engine at 6.4 points
// per second in a GUI application on the same X server, handing each step to a receiver that
// only adds it up. The app's auto-scroll CPU above this is drawing and showing the text. Run by
// bench/prompter_cpu.sh (case "floor") until it is stopped.
#include "scroll/DisplayLinkScroller.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

class Receiver : public QObject, public DisplayLinkScrollerDelegate
{
public:
    void scrollerDidRequestScroll(double deltaY) override { total += deltaY; }
    double total = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A window on screen, as the prompter has, so that the toolkit's X connection is as busy.
    QWidget window;
    window.resize(450, 256);
    window.show();
    Receiver receiver;
    DisplayLinkScroller scroller(window.screen() ? window.screen()->refreshRate() : 0.0);
    if (!scroller.isAvailable()) {
        std::fprintf(stderr, "no display link\n");
        return 1;
    }
    scroller.setDelegate(&receiver);
    scroller.updatePixelsPerSecond(6.4);
    scroller.start();
    return app.exec();
}
