#include "ui/ScreenManager.h"

#include "ui/DisplayIdentity.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenList::QtScreenList(QObject *parent)
    : ScreenList(parent)
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(0);
    connect(&m_coalesce, &QTimer::timeout, this, &ScreenList::changed);

    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        scheduleChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &QtScreenList::scheduleChange);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &QtScreenList::scheduleChange);
    const QList<QScreen *> current = QGuiApplication::screens();
    for (QScreen *screen : current)
        watch(screen);
}

void QtScreenList::watch(QScreen *screen)
{
    // UniqueConnection: a screen announced twice must not announce its changes twice.
    connect(screen, &QScreen::geometryChanged, this, &QtScreenList::scheduleChange,
            Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreenList::scheduleChange,
            Qt::UniqueConnection);
}

void QtScreenList::scheduleChange()
{
    if (!m_coalesce.isActive())
        m_coalesce.start();
}

ScreenInfo QtScreenList::describe(QScreen &screen)
{
    ScreenInfo info;
    info.name = screen.name();
    if (DisplayIdentity::hasIdentity(screen))
        info.displayID = DisplayIdentity::displayID(screen);
    info.geometry = screen.geometry();
    info.availableGeometry = screen.availableGeometry();
    info.builtin = DisplayIdentity::isBuiltin(screen.name());
    info.primary = &screen == QGuiApplication::primaryScreen();
    info.screen = &screen;
    return info;
}

std::vector<ScreenInfo> QtScreenList::screens() const
{
    std::vector<ScreenInfo> list;
    const QList<QScreen *> current = QGuiApplication::screens();
    list.reserve(current.size());
    for (QScreen *screen : current)
        list.push_back(describe(*screen));
    return list;
}

ScreenManager::ScreenManager(QObject *parent)
    : ScreenManager(std::make_unique<QtScreenList>(), parent)
{}

ScreenManager::ScreenManager(std::unique_ptr<ScreenList> screens, QObject *parent)
    : QObject(parent)
    , m_screens(std::move(screens))
{
    // The connection dies with the manager, so a change after it is gone does nothing.
    connect(m_screens.get(), &ScreenList::changed, this, &ScreenManager::screenDidChange);
}

ScreenManager::~ScreenManager() = default;

ScreenInfo ScreenManager::preferredScreen() const
{
    const std::vector<ScreenInfo> list = m_screens->screens();
    if (preferredDisplayID) {
        for (const ScreenInfo &screen : list) {
            if (screen.displayID && *screen.displayID == *preferredDisplayID)
                return screen;
        }
    }
    for (const ScreenInfo &screen : list) {
        if (screen.displayID && screen.builtin)
            return screen;
    }
    for (const ScreenInfo &screen : list) {
        if (screen.primary)
            return screen;
    }
    if (!list.empty())
        return list.front();
    return ScreenInfo{};
}

std::vector<ScreenInfo> ScreenManager::screens() const
{
    return m_screens->screens();
}
