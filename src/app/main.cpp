#include "app/AppDelegate.h"
#include "app/AutostartCommand.h"
#include "app/RemoteCommands.h"
#include "app/RemoteControl.h"
#include "app/SessionPlatform.h"
#include "app/SingleInstance.h"
#include "base/StandardOutput.h"
#include "platform/BundleInfo.h"
#include "platform/GlobalInput.h"
#include "platform/MemoryPolicy.h"
#include "platform/TerminationSignals.h"
#include "settings/LegacyFolders.h"
#include "ui/ApplicationIcon.h"
#include "ui/prompter/PrompterWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    MemoryPolicy::keepLean();
    QCoreApplication::setOrganizationName(QStringLiteral("Cuebrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Cuebrow"));
    QCoreApplication::setApplicationVersion(BundleInfo::version());
    QGuiApplication::setDesktopFileName(BundleInfo::identifier());

    // --help and --version answer without a display, so they are handled before the GUI starts.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A teleprompter that hangs from the top edge of the screen.\n\nThe options "
                       "from --toggle to --status each steer the Cuebrow running on this display "
                       "and end (status 0 done, 1 refused, 2 wrong use, 3 none runs); they never "
                       "start one."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Each steers the Cuebrow running on this display and ends; none starts one.
    RemoteCommands::addOptions(parser);
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Once the prompter shows its script, write a PNG of it to <file>."),
        QStringLiteral("file"));
    parser.addOption(screenshotOption);
    const QCommandLineOption autostartOption = AutostartCommand::commandLineOption();
    parser.addOption(autostartOption);
    // Qt's own options (-platform xcb, -style Fusion, …) are Qt's to take when the application
    // starts: accepted here, left in argv. They come with one dash, as Qt writes them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QStringList qtOptionsWithValue = {
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("display"),
        QStringLiteral("geometry"),        QStringLiteral("session"),
        QStringLiteral("style"),           QStringLiteral("stylesheet")};
    const QStringList qtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount")};
    QCommandLineOption platformOption(
        QStringLiteral("platform"),
        QStringLiteral("Qt's platform plugin, such as xcb; Qt's other options (--help-all) "
                       "are passed on to Qt too."),
        QStringLiteral("name"));
    parser.addOption(platformOption);
    for (const QString &name : qtOptionsWithValue.mid(1) + qtFlags) {
        QCommandLineOption option(name);
        if (qtOptionsWithValue.contains(name))
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(helpOption) || helpAll) {
        QString help = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                 QStringLiteral("cuebrow"));
        if (helpAll) {
            help += QStringLiteral("\nQt options, passed on to Qt (see the QGuiApplication and "
                                   "QApplication documentation):\n");
            for (const QString &name : qtOptionsWithValue)
                help += QStringLiteral("  -%1 <value>\n").arg(name);
            for (const QString &name : qtFlags)
                help += QStringLiteral("  -%1\n").arg(name);
        }
        std::printf("%s", qPrintable(help));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("cuebrow %s (build %s)\n", qPrintable(BundleInfo::version()),
                    qPrintable(BundleInfo::buildNumber()));
        const QCoreApplication core(argc, argv); // the resources are found from the executable
        const QString resources = BundleInfo::resourcesPath();
        std::printf("resources: %s\n", resources.isEmpty() ? "not found" : qPrintable(resources));
        return 0;
    }
    if (parser.isSet(autostartOption)) {
        const QCoreApplication core(argc, argv);
        return AutostartCommand::runCommand(parser.value(autostartOption));
    }
    if (RemoteCommands::anyGiven(parser))
        return RemoteCommands::run(parser);

    // --- Wayland sessions: the prompter can only hang from the top edge, and the gestures can
    // only be grabbed, as an X11 window; XWayland gives one when the user chose no platform.
    const bool forcedX11 =
        shouldRunOnX11(SessionEnvironment::current(argc, argv), &GlobalInput::x11ServerReachable);
    if (forcedX11)
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(ApplicationIcon::cuebrowIcon());
    // Programs started from Cuebrow keep the session's own choice.
    if (forcedX11)
        qunsetenv("QT_QPA_PLATFORM");

    // --- One instance per display and per home: a second start on the same display shows the
    // running prompter and ends, so a prompter hidden on a desktop without a tray is never out of
    // reach; a start for the same home elsewhere says where Cuebrow runs and fails.
    SingleInstance instance(SingleInstance::sessionName(), SingleInstance::homeLockPath(),
                            SingleInstance::currentDisplay());
    switch (instance.claim()) {
    case SingleInstance::Role::secondary:
        return 0;
    case SingleInstance::Role::refused:
        std::fprintf(stderr, "%s\n", qPrintable(instance.message()));
        return 1;
    case SingleInstance::Role::primary:
        break;
    }

    // Before anything reads a setting, and only in the one instance, so that no two processes
    // move the same files.
    for (const QString &line : LegacyFolders::moveToCurrentFolders())
        printLine(line);

    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::showRequested, &delegate,
                     &AppDelegate::showPrompterWindow);
    RemoteControl remote(delegate);
    instance.setRequestHandler(
        [&remote](const RemoteRequest &request) { return remote.handle(request); });
    if (parser.isSet(screenshotOption))
        delegate.setScreenshotPath(QFileInfo(parser.value(screenshotOption)).absoluteFilePath());
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app,
                     [] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    const int status = app.exec();
    // Everything a quit must do is done (the usage log is written, settings are saved as they
    // change). A huge script still being prepared cannot be interrupted inside the text layout
    // and would hold the exit for minutes: then the process ends here without waiting for it.
    if (delegate.prompterWindow() && delegate.prompterWindow()->isPreparingText()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
