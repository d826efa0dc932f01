// What the first opening of the settings window costs, now that it is made then rather than at
// launch: the time to make it, show it and have it painted, for the first window of the process
// (faces and styles loaded on the way) and for later ones, with the RSS it adds.
//
// bench_settings_open [windows]   (offscreen platform unless QT_QPA_PLATFORM says otherwise;
// run with a temporary HOME: it reads and may write the settings there)
#include "ProcessMemory.h"
#include "settings/AppSettings.h"
#include "sources/SourceManager.h"
#include "ui/settings/ConfigWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double rssMb()
{
    return residentMb().first;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int windows = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    AppSettings settings;
    SourceManager sources(settings);

    std::vector<double> ms;
    const double before = rssMb();
    double afterFirst = 0;
    for (int i = 0; i < windows; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<ConfigWindow>(settings, &sources);
        window->show();
        QImage picture(window->size(), QImage::Format_ARGB32_Premultiplied);
        window->render(&picture);
        QCoreApplication::processEvents();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (i == 0)
            afterFirst = rssMb();
    }
    std::vector<double> later(ms.begin() + 1, ms.end());
    std::sort(later.begin(), later.end());
    std::printf("first window   %7.1f ms  (RSS %.1f -> %.1f MB)\n", ms.front(), before, afterFirst);
    std::printf("later windows  %7.1f ms median, %.1f ms slowest of %zu\n", later[later.size() / 2],
                later.back(), later.size());
    return 0;
}
