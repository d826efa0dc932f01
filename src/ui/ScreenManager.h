#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QScreen;

// What the prompter needs to know about one display, in Qt's global coordinates
// (top-left origin, y downward, device-independent pixels).
struct ScreenInfo
{
    QString name;
    // Absent when the display reports no identity; such a display never matches a pin.
    std::optional<std::uint32_t> displayID;
    QRect geometry;
    // The part not covered by panels; its top below geometry's top is the menu-bar band.
    QRect availableGeometry;
    bool builtin = false;
    // The display Qt calls primary: the main screen.
    bool primary = false;
    // The Qt screen behind this description; null for the default description (no screens).
    QPointer<QScreen> screen;
};

// The displays in the platform's order, and one `changed()` per change of the arrangement.
// The Qt implementation watches QGuiApplication; tests substitute their own list.
class ScreenList : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual std::vector<ScreenInfo> screens() const = 0;

signals:
    void changed();
};

// The screens of QGuiApplication. Adding or removing a display makes Qt emit several signals
// (screenAdded, primaryScreenChanged, geometry of the others...) while it handles one event from
// the windowing system; they are merged into one `changed()` on the next turn of the event loop.
class QtScreenList final : public ScreenList
{
    Q_OBJECT

public:
    explicit QtScreenList(QObject *parent = nullptr);
    std::vector<ScreenInfo> screens() const override;

    static ScreenInfo describe(QScreen &screen);

private:
    void watch(QScreen *screen);
    void scheduleChange();

    QTimer m_coalesce;
};

// Decides on which display the prompter lives and announces changes of the display arrangement.
class ScreenManager : public QObject
{
    Q_OBJECT

public:
    // Watches the application's screens from construction on.
    explicit ScreenManager(QObject *parent = nullptr);
    explicit ScreenManager(std::unique_ptr<ScreenList> screens, QObject *parent = nullptr);
    ~ScreenManager() override;

    // The pinned display; absent means automatic. Never cleared by the manager itself, so an
    // unplugged pin is chosen again when it comes back.
    std::optional<std::uint32_t> preferredDisplayID;

    // The pinned display, else the built-in one, else the primary, else the first, else a
    // default description with empty geometry. Never fails.
    ScreenInfo preferredScreen() const;

    // All displays in the platform's order (for the settings window's display list).
    std::vector<ScreenInfo> screens() const;

signals:
    // After every change of the arrangement, once.
    void screenDidChange();

private:
    std::unique_ptr<ScreenList> m_screens;
};
