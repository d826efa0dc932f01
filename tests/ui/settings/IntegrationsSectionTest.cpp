// The integrations section of the settings window: the note app's source switched on and off,
// and its companion plugin.

#include "ui/settings/ConfigWindowFixture.h"

#include "ui/controls/StatusDot.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/SystemColors.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using Fixture = ConfigWindowFixture;
} // namespace

TEST(ConfigWindow, ObsidianStatusRowFollowsThePlugin)
{
    struct Case
    {
        const char *name;
        bool on, installed, enabled;
        const char *text;
        QColor dot;
    };
    const Case cases[] = {
        {"not installed", true, false, false, "Plugin not found", SystemColors::orange()},
        {"active", true, true, true, "Plugin active", SystemColors::green()},
        {"disabled in Obsidian", true, true, false, "Disabled in Obsidian", SystemColors::orange()},
        {"switched off", false, true, true, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(
            [&](AppSettings &s) {
                if (c.on)
                    s.enabledSourceTypes.insert(SourceType::obsidian);
            },
            [&](FakeObsidianIntegration &obsidian) {
                layOutVault(obsidian, c.installed, c.enabled);
            });
        f.window->show();
        EXPECT_EQ(f.child<QWidget>("config_obsidianStatusRow")->isVisible(), c.on);
        EXPECT_EQ(f.child<QPushButton>("config_obsidianConfigButton")->isVisible(), c.on);
        EXPECT_EQ(f.child<ToggleSwitch>("config_obsidianToggle")->isChecked(), c.on);
        EXPECT_EQ(f.text("config_obsidianStatusLabel"), QString::fromLatin1(c.text));
        if (c.on) {
            EXPECT_EQ(f.child<StatusDot>("config_obsidianStatusDot")->color(), c.dot);
        }
    }
}

TEST(ConfigWindow, SwitchingObsidianOffWhileActiveFallsBackToTheClipboardAndReportsIt)
{
    Fixture f([](AppSettings &s) {
        s.enabledSourceTypes.insert(SourceType::obsidian);
        s.activeSourceType = SourceType::obsidian;
    });
    f.window->show();
    auto *popup = f.child<QComboBox>("config_sourcePopup");
    ASSERT_EQ(popup->count(), 2);
    EXPECT_EQ(popup->currentText(), QStringLiteral("Obsidian"));
    QSignalSpy reported(f.window.get(), &ConfigWindow::onSourceChanged);

    QTest::keyClick(f.child<ToggleSwitch>("config_obsidianToggle"), Qt::Key_Space);

    EXPECT_EQ(f.settings->activeSourceType, SourceType::clipboard);
    EXPECT_FALSE(f.settings->enabledSourceTypes.contains(SourceType::obsidian));
    ASSERT_EQ(popup->count(), 1);
    EXPECT_EQ(popup->currentText(), QStringLiteral("Clipboard"));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<SourceType>(), SourceType::clipboard);
    EXPECT_FALSE(f.child<QWidget>("config_obsidianStatusRow")->isVisible());
    EXPECT_EQ(f.reloaded()->activeSourceType, SourceType::clipboard);
    EXPECT_EQ(f.sheet(), nullptr);
}

TEST(ConfigWindow, SwitchingObsidianOnWithoutThePluginInstallsItAndSaysHowItWent)
{
    struct Case
    {
        const char *name;
        bool vault;
        const char *title;
        const char *message;
        const char *status;
    };
    const Case cases[] = {
        {"installed into the vault", true, "Plugin Installed",
         "Plugin installed in \"Notes\".\nRestart Obsidian to activate it.", "Plugin active"},
        {"no vault to install into", false, "Installation Failed",
         "Could not find an Obsidian vault. Make sure Obsidian is installed and has at least one "
         "vault.",
         "Plugin not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({}, [&](FakeObsidianIntegration &obsidian) {
            if (c.vault)
                layOutVault(obsidian, false, false);
            obsidian.installMessage = QString::fromUtf8(c.message);
        });
        f.window->show();
        QSignalSpy reported(f.window.get(), &ConfigWindow::onSourceChanged);

        QTest::mouseClick(f.child<ToggleSwitch>("config_obsidianToggle"), Qt::LeftButton);

        EXPECT_TRUE(f.settings->enabledSourceTypes.contains(SourceType::obsidian));
        EXPECT_EQ(f.child<QComboBox>("config_sourcePopup")->count(), 2);
        EXPECT_EQ(reported.size(), 0);
        // The sheet is open on the window and the window goes on (no nested event loop).
        QMessageBox *alert = f.sheet();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->palette().color(QPalette::Window), QColor(42, 42, 44));
        EXPECT_EQ(alert->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(alert->informativeText(), QString::fromUtf8(c.message));
        EXPECT_EQ(alert->icon(), c.vault ? QMessageBox::Information : QMessageBox::Warning);
        EXPECT_EQ(f.text("config_obsidianStatusLabel"), QString::fromLatin1(c.status));
        EXPECT_EQ(f.obsidian.installs, 1);
        alert->button(QMessageBox::Ok)->click();
        EXPECT_EQ(f.sheet(), nullptr);
    }
}

TEST(ConfigWindow, ReinstallShowsTheInstallersMessageAndKeepsTheSwitchOn)
{
    Fixture f([](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); },
              [](FakeObsidianIntegration &obsidian) { layOutVault(obsidian, true, false); });
    f.window->show();
    EXPECT_EQ(f.text("config_obsidianStatusLabel"), QStringLiteral("Disabled in Obsidian"));
    f.child<QPushButton>("config_obsidianConfigButton")->click();
    ASSERT_NE(f.sheet(), nullptr);
    EXPECT_EQ(f.sheet()->text(), QStringLiteral("Plugin Reinstalled"));
    EXPECT_EQ(f.text("config_obsidianStatusLabel"), QStringLiteral("Plugin active"));
    f.sheet()->button(QMessageBox::Ok)->click();
}
