#pragma once

#include "ui/ScreenManager.h"

#include <memory>
#include <vector>

// A display arrangement that a test changes by hand; `announce()` is one platform change.
class FakeScreenList : public ScreenList
{
public:
    std::vector<ScreenInfo> list;
    std::vector<ScreenInfo> screens() const override { return list; }
    void announce() { emit changed(); }
};

// A display whose panels cover `menuBarHeight` at its top.
inline ScreenInfo fakeScreen(const char *name, QRect geometry, std::optional<std::uint32_t> id,
                             bool builtin = false, bool primary = false, int menuBarHeight = 37)
{
    ScreenInfo info;
    info.name = QString::fromLatin1(name);
    info.displayID = id;
    info.geometry = geometry;
    info.availableGeometry = geometry.adjusted(0, menuBarHeight, 0, 0);
    info.builtin = builtin;
    info.primary = primary;
    return info;
}

// A screen manager over a fake list the test keeps a handle on.
struct FakeScreens
{
    FakeScreenList *screens = nullptr;
    std::unique_ptr<ScreenManager> manager;

    explicit FakeScreens(std::vector<ScreenInfo> list)
    {
        auto owned = std::make_unique<FakeScreenList>();
        owned->list = std::move(list);
        screens = owned.get();
        manager = std::make_unique<ScreenManager>(std::move(owned));
    }
};
