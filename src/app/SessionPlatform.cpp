#include "app/SessionPlatform.h"

SessionEnvironment SessionEnvironment::current(int argc, char **argv)
{
    SessionEnvironment session;
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 0; i < argc; ++i)
        session.arguments << QString::fromLocal8Bit(argv[i]);
    return session;
}

bool shouldRunOnX11(const SessionEnvironment &session, const std::function<bool()> &xReachable)
{
    const bool wayland =
        session.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
        !session.waylandDisplay.isEmpty();
    if (!wayland || !session.qpaPlatform.isEmpty())
        return false;
    for (const QString &argument : session.arguments)
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) ||
            argument.startsWith(QLatin1String("--platform=")))
            return false;
    return xReachable && xReachable();
}
