#pragma once

#include "settings/AppSettings.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/obsidian/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "support/FakeObsidianIntegration.h"
#include "support/TempHome.h"
#include "ui/controls/FractionalSlider.h"
#include "ui/ScreenManagerFakes.h"
#include "ui/settings/ConfigWindow.h"

#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

inline constexpr std::uint32_t builtinID = 7;
inline constexpr std::uint32_t externalID = 9;

// A fresh home, the settings in it, a source manager with the two sources the app registers,
// a 1512-wide built-in display beside an external one, no note app, and the window over all of
// them.
struct ConfigWindowFixture
{
    TempHome home;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<SourceManager> sources;
    FakeScreens screens{{fakeScreen("eDP-1", QRect(0, 0, 1512, 982), builtinID, true, true),
                         fakeScreen("Studio Display", QRect(1512, 0, 2560, 1440), externalID),
                         fakeScreen("Projector", QRect(4072, 0, 1024, 768), std::nullopt)}};
    FakeObsidianIntegration obsidian;
    std::unique_ptr<ConfigWindow> window;

    explicit ConfigWindowFixture(
        const std::function<void(AppSettings &)> &stored = {},
        const std::function<void(FakeObsidianIntegration &)> &installation = {})
    {
        obsidian.hasApp = false;
        obsidian.hasVault = false;
        obsidian.installSucceeds = false;
        if (installation)
            installation(obsidian);
        settings = std::make_unique<AppSettings>();
        if (stored) {
            stored(*settings);
            settings->save();
        }
        sources = std::make_unique<SourceManager>(*settings);
        sources->sources[SourceType::obsidian] = std::make_shared<ObsidianSource>();
        sources->sources[SourceType::clipboard] = std::make_shared<ClipboardSource>();
        sources->setActiveSource(settings->activeSourceType);
        window = std::make_unique<ConfigWindow>(*settings, sources.get(), obsidian);
        window->setScreenManager(screens.manager.get());
        window->refreshUI();
    }

    template<typename T> T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    FractionalSlider *slider(const char *name) const { return child<FractionalSlider>(name); }
    QString text(const char *name) const { return child<QLabel>(name)->text(); }

    // What a restart would read.
    std::unique_ptr<AppSettings> reloaded() const { return std::make_unique<AppSettings>(); }

    // The sheet or alert on the window now, if any.
    template<typename T = QMessageBox> T *sheet() const
    {
        for (T *candidate : window->findChildren<T *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
};

// A vault that Obsidian lists, with the plugin installed and enabled as asked; installing into
// it succeeds.
inline void layOutVault(FakeObsidianIntegration &obsidian, bool installed, bool enabled)
{
    obsidian.hasVault = true;
    obsidian.installSucceeds = true;
    obsidian.installed = installed;
    obsidian.enabled = enabled;
}
