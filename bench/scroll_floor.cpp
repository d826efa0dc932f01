// What auto-scroll costs before anything is drawn: the app's display-link engine at 6.4 points
// per second in a GUI application on the same X server, handing each step to a receiver that
// only adds it up. The app's auto-scroll CPU above this is drawing and showing the text. Run by
// bench/prompter_cpu.sh (case "floor") until it is stopped.
#include "scroll/DisplayLinkScroller.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A window on screen, as the prompter has, so that the toolkit's X connection is as busy.
    QWidget window;
    window.resize(450, 256);
    window.show();
    double total = 0;
    DisplayLinkScroller scroller(window.screen() ? window.screen()->refreshRate() : 0.0);
    if (!scroller.isAvailable()) {
        std::fprintf(stderr, "no display link\n");
        return 1;
    }
    QObject::connect(&scroller, &AutoScroller::scrollRequested, &app,
                     [&total](double deltaY) { total += deltaY; });
    scroller.updatePixelsPerSecond(6.4);
    scroller.start();
    return app.exec();
}
