#include "ui/settings/ConfigWindow.h"

#include "settings/AppSettings.h"
#include "settings/Autostart.h"
#include "sources/applenotes/AppleNotesSource.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/obsidian/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "support/FakeObsidianIntegration.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "ui/controls/FractionalSlider.h"
#include "ui/controls/StatusDot.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/PermissionManager.h"
#include "ui/PrompterPlacement.h"
#include "ui/ScreenManagerFakes.h"
#include "ui/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr std::uint32_t builtinID = 7;
constexpr std::uint32_t externalID = 9;

void layOutVault(FakeObsidianIntegration &obsidian, bool installed, bool enabled);

// A fresh home, the settings in it, a source manager with the two sources the app registers,
// a 1512-wide built-in display beside an external one, no note app, and the window over all of
// them.
struct Fixture
{
    TempHome home;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<SourceManager> sources;
    FakeScreens screens{{fakeScreen("eDP-1", QRect(0, 0, 1512, 982), builtinID, true, true),
                         fakeScreen("Studio Display", QRect(1512, 0, 2560, 1440), externalID),
                         fakeScreen("Projector", QRect(4072, 0, 1024, 768), std::nullopt)}};
    FakeObsidianIntegration obsidian;
    std::unique_ptr<ConfigWindow> window;

    explicit Fixture(const std::function<void(AppSettings &)> &stored = {},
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
void layOutVault(FakeObsidianIntegration &obsidian, bool installed, bool enabled)
{
    obsidian.hasVault = true;
    obsidian.installSucceeds = true;
    obsidian.installed = installed;
    obsidian.enabled = enabled;
}

} // namespace

TEST(ConfigWindow, IsAFixedDarkWindowTitledSettingsWithItsControlsNamed)
{
    Fixture f;
    f.window->show();
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(f.window->palette().color(QPalette::Window), QColor(42, 42, 44));
    EXPECT_EQ(f.window->minimumSize(), f.window->maximumSize());
    EXPECT_EQ(f.window->width(), 320);
    for (const char *name :
         {"config_screenPopup", "config_sourcePopup", "config_widthSlider", "config_heightSlider",
          "config_fontSlider", "config_xOffsetSlider", "config_tickFactorPopup",
          "config_obsidianToggle", "config_clipboardToggle", "config_accessibilityFixButton"})
        EXPECT_NE(f.window->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // The dark look is the window's own, not the application's.
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(42, 42, 44));
}

TEST(ConfigWindow, NothingIsClippedInAnyStateOfTheColumn)
{
    struct Case
    {
        const char *name;
        std::function<void(AppSettings &)> stored;
        bool obsidianInstalled;
    };
    const Case cases[] = {
        {"clipboard only", {}, false},
        {"obsidian on, plugin missing",
         [](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); }, false},
        {"obsidian on, plugin active",
         [](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); }, true},
        {"notes row shown",
         [](AppSettings &s) {
             s.activeSourceType = SourceType::appleNotes;
             s.appleNotesConfig = AppleNotesConfiguration{"x", "Keynote talking points"};
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.stored, [&](FakeObsidianIntegration &obsidian) {
            if (c.obsidianInstalled)
                layOutVault(obsidian, true, true);
        });
        f.window->show();
        const QRect inside = f.window->rect();
        // Both pages, each as it shows.
        for (int page : {0, 1}) {
            f.child<QTabBar>("config_tabs")->setCurrentIndex(page);
            for (QWidget *widget : f.window->findChildren<QWidget *>()) {
                if (!widget->isVisible() || widget->isWindow())
                    continue;
                const QRect box(widget->mapTo(f.window.get(), QPoint(0, 0)), widget->size());
                EXPECT_TRUE(inside.contains(box)) << widget->metaObject()->className();
                if (auto *label = qobject_cast<QLabel *>(widget);
                    label && !label->text().isEmpty()) {
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << label->text().toStdString();
                }
                if (auto *button = qobject_cast<QPushButton *>(widget)) {
                    EXPECT_GE(button->width(), button->sizeHint().width())
                        << button->text().toStdString();
                }
                // Neighbours in a row or grid never overlap.
                for (QObject *object : widget->parentWidget()->children()) {
                    auto *sibling = qobject_cast<QWidget *>(object);
                    if (sibling && sibling != widget && sibling->isVisible() &&
                        !sibling->isWindow()) {
                        EXPECT_FALSE(sibling->geometry().intersects(widget->geometry()))
                            << widget->metaObject()->className() << " and "
                            << sibling->metaObject()->className();
                    }
                }
            }
        }
    }
}

TEST(ConfigWindow, SliderChangesSnapToCentreClampToTheScreenAndAreSavedAndReported)
{
    struct Case
    {
        const char *name;
        double width, xOffset;
        const char *slider;
        Qt::Key key;
        double expectedWidth, expectedOffset, expectedLimit;
        const char *label;
    };
    const Case cases[] = {
        {"any slider moved at 15 snaps to the centre", 600, 15, "config_heightSlider",
         Qt::Key_Right, 600, 0, 456, "Center"},
        {"21 stays", 600, 21, "config_fontSlider", Qt::Key_Right, 600, 21, 456, "+21px right"},
        {"-20 snaps too", 600, -20, "config_heightSlider", Qt::Key_Left, 600, 0, 456, "Center"},
        {"widening narrows the range and clamps 400", 600, 400, "config_widthSlider", Qt::Key_End,
         800, 356, 356, "+356px right"},
        {"and on the left", 600, -400, "config_widthSlider", Qt::Key_End, 800, -356, 356,
         "-356px left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([&](AppSettings &s) {
            s.width = c.width;
            s.xOffset = c.xOffset;
        });
        FractionalSlider *position = f.slider("config_xOffsetSlider");
        EXPECT_EQ(position->exactMaximum(), (1512 - c.width) / 2);
        QSignalSpy changed(f.window.get(), &ConfigWindow::onSettingsChanged);

        QTest::keyClick(f.slider(c.slider), c.key);

        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(f.settings->width, c.expectedWidth);
        EXPECT_EQ(f.settings->xOffset, c.expectedOffset);
        EXPECT_EQ(position->exactMinimum(), -c.expectedLimit);
        EXPECT_EQ(position->exactMaximum(), c.expectedLimit);
        EXPECT_EQ(f.text("config_xOffsetLabel"), QString::fromLatin1(c.label));
        const auto saved = f.reloaded();
        EXPECT_EQ(saved->width, c.expectedWidth);
        EXPECT_EQ(saved->xOffset, c.expectedOffset);
    }
}

TEST(ConfigWindow, ArrowKeysStepThePositionOutOfTheCentreAndBack)
{
    struct Case
    {
        double xOffset;
        Qt::Key key;
        double expected;
    };
    const Case cases[] = {
        {0, Qt::Key_Right, 21},    {0, Qt::Key_Left, -21},     {21, Qt::Key_Right, 22},
        {21, Qt::Key_Left, 0},     {-21, Qt::Key_Right, 0},    {40, Qt::Key_Left, 39},
        {0, Qt::Key_PageUp, 21},   {0, Qt::Key_PageDown, -21}, {21, Qt::Key_PageUp, 31},
        {25, Qt::Key_PageDown, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.xOffset << " key " << c.key);
        Fixture f([&](AppSettings &s) { s.xOffset = c.xOffset; });
        QTest::keyClick(f.slider("config_xOffsetSlider"), c.key);
        EXPECT_EQ(f.settings->xOffset, c.expected);
        EXPECT_EQ(f.reloaded()->xOffset, c.expected);
    }
    // Where the range is narrower than the snap distance the centre is all there is.
    Fixture f([](AppSettings &s) { s.width = 1500; });
    QTest::keyClick(f.slider("config_xOffsetSlider"), Qt::Key_Right);
    EXPECT_EQ(f.settings->xOffset, 0);
}

TEST(ConfigWindow, TheWheelAndAClickOnTheGrooveMoveThePositionOutOfTheCentre)
{
    struct Case
    {
        const char *name;
        std::function<void(FractionalSlider *)> act;
        double expected;
    };
    const auto wheel = [](int angle) {
        return [angle](FractionalSlider *slider) {
            const QPointF inside(slider->width() / 2.0, slider->height() / 2.0);
            QWheelEvent event(inside, slider->mapToGlobal(inside), QPoint(), QPoint(0, angle),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &event);
        };
    };
    const auto grooveClick = [](bool right) {
        return [right](FractionalSlider *slider) {
            // Press and release with no event processing between: one page step, no repeat.
            const int x = right ? slider->width() - 4 : 4;
            QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                              QPoint(x, slider->height() / 2));
        };
    };
    const Case cases[] = {
        {"wheel up", wheel(120), 21},
        {"wheel down", wheel(-120), -21},
        {"click on the groove right of the handle", grooveClick(true), 21},
        {"and left of it", grooveClick(false), -21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.window->show();
        c.act(f.slider("config_xOffsetSlider"));
        EXPECT_EQ(f.settings->xOffset, c.expected);
        EXPECT_EQ(f.reloaded()->xOffset, c.expected);
    }
}

TEST(ConfigWindow, PositionRangeReachesTheScreenEdgesAndCollapsesForWidePrompters)
{
    struct Case
    {
        double width, limit;
    };
    for (const Case c : {Case{600, 456}, Case{800, 356}, Case{1512, 0}, Case{1700, 0}}) {
        SCOPED_TRACE(c.width);
        Fixture f([&](AppSettings &s) { s.width = c.width; });
        FractionalSlider *position = f.slider("config_xOffsetSlider");
        EXPECT_EQ(position->exactMinimum(), -c.limit);
        EXPECT_EQ(position->exactMaximum(), c.limit);
    }
    // Without a screen manager the application's screen is measured (800 wide offscreen).
    TempHome home;
    AppSettings settings;
    ConfigWindow alone(settings, nullptr);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_EQ(alone.computeMaxXOffset(), std::max(0.0, (screenWidth - settings.width) / 2));
}

TEST(ConfigWindow, ValueLabelsShowTheWholePartOfTheExactValues)
{
    struct Case
    {
        double xOffset;
        const char *text;
    };
    for (const Case c : {Case{-12.7, "-12px left"}, Case{0.4, "Center"}, Case{-0.9, "Center"},
                         Case{75, "+75px right"}, Case{-50, "-50px left"}}) {
        SCOPED_TRACE(c.xOffset);
        Fixture f([&](AppSettings &s) {
            s.xOffset = c.xOffset;
            s.width = 450.9;
            s.fontSize = 17.99;
        });
        EXPECT_EQ(f.slider("config_xOffsetSlider")->exactValue(), c.xOffset);
        EXPECT_EQ(f.text("config_xOffsetLabel"), QString::fromLatin1(c.text));
        EXPECT_EQ(f.text("config_widthValueLabel"), QStringLiteral("450px"));
        EXPECT_EQ(f.text("config_heightValueLabel"), QStringLiteral("256px"));
        EXPECT_EQ(f.text("config_fontValueLabel"), QStringLiteral("17pt"));
    }
}

TEST(ConfigWindow, ScrollRatePopupStoresTheChosenRate)
{
    Fixture f;
    auto *popup = f.child<QComboBox>("config_tickFactorPopup");
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->currentText(), QStringLiteral("Medium"));
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(f.settings->scrollRate, ScrollRate::fast);
    EXPECT_EQ(f.reloaded()->scrollRate, ScrollRate::fast);
    f.settings->scrollRate = ScrollRate::slow;
    f.window->refreshUI();
    EXPECT_EQ(popup->currentText(), QStringLiteral("Slow"));
}

TEST(ConfigWindow, DisplayListOffersAutoAndEachIdentifiedDisplay)
{
    Fixture f([](AppSettings &s) { s.preferredDisplayID = externalID; });
    auto *popup = f.child<QComboBox>("config_screenPopup");
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(popup->itemText(1), QStringLiteral("Built-in Display"));
    EXPECT_EQ(popup->itemText(2), QStringLiteral("Studio Display"));
    EXPECT_EQ(popup->currentIndex(), 2);

    // Choosing "Auto" forgets the pin in the settings and in the screen manager.
    QSignalSpy changed(f.window.get(), &ConfigWindow::onSettingsChanged);
    f.screens.manager->preferredDisplayID = externalID;
    QTest::keyClick(popup, Qt::Key_Home);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(f.settings->preferredDisplayID, std::nullopt);
    EXPECT_EQ(f.screens.manager->preferredDisplayID, std::nullopt);
    EXPECT_EQ(f.reloaded()->preferredDisplayID, std::nullopt);

    // Choosing a display pins it, and the position range follows that display's width.
    f.settings->preferredDisplayID = std::nullopt;
    QTest::keyClick(popup, Qt::Key_End);
    EXPECT_EQ(f.settings->preferredDisplayID, externalID);
    EXPECT_EQ(f.screens.manager->preferredDisplayID, externalID);
    EXPECT_EQ(f.reloaded()->preferredDisplayID, externalID);
    EXPECT_EQ(f.slider("config_xOffsetSlider")->exactMaximum(), (2560 - 450) / 2.0);

    // A change of the arrangement relists; without a manager only "Auto" is offered.
    f.screens.screens->list.pop_back();
    f.screens.screens->list.pop_back();
    f.window->rebuildScreenPopup();
    EXPECT_EQ(popup->count(), 2);
    TempHome home;
    AppSettings settings;
    ConfigWindow alone(settings, nullptr);
    EXPECT_EQ(alone.findChild<QComboBox *>(QStringLiteral("config_screenPopup"))->count(), 1);
}

TEST(ConfigWindow, AnUnpluggedPreferredDisplayShowsAutoAndStaysStored)
{
    Fixture f([](AppSettings &s) { s.preferredDisplayID = 42; });
    const QByteArray before = f.home.readFile(TempHome::configFile(QStringLiteral("config.json")));
    auto *popup = f.child<QComboBox>("config_screenPopup");
    EXPECT_EQ(popup->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(f.settings->preferredDisplayID, 42U);
    EXPECT_EQ(f.home.readFile(TempHome::configFile(QStringLiteral("config.json"))), before);
}

TEST(ConfigWindow, RefreshRunsOnlyWhileTheWindowIsShown)
{
    Fixture f;
    EXPECT_FALSE(f.window->isRefreshing());
    f.window->show();
    EXPECT_TRUE(f.window->isRefreshing());
    f.window->close();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(f.window->isRefreshing());
    f.window->show();
    f.window->startPeriodicRefresh();
    EXPECT_TRUE(f.window->isRefreshing());

    // Escape closes it like the close button.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(f.window->isRefreshing());
    f.window->show();
    f.window->startPeriodicRefresh();

    // The refresh follows a permission granted elsewhere.
    PermissionManager::setTrustCheckForTesting([] { return false; });
    f.window->updateAccessibilityStatus();
    auto *grant = f.child<QPushButton>("config_accessibilityFixButton");
    EXPECT_TRUE(grant->isVisible());
    EXPECT_EQ(f.child<StatusDot>("config_accessibilityDot")->color(), SystemColors::orange());
    PermissionManager::setTrustCheckForTesting([] { return true; });
    EXPECT_TRUE(testwait::until([&] { return !grant->isVisible(); }));
    EXPECT_EQ(f.child<StatusDot>("config_accessibilityDot")->color(), SystemColors::green());
    EXPECT_EQ(f.text("config_accessibilityLabel"), QStringLiteral("Accessibility"));
    // A session that allows grabs, with one of them held by another program: as much missing.
    PermissionManager::setGestureCheck([] { return false; });
    EXPECT_TRUE(testwait::until([&] { return grant->isVisible(); }));
    EXPECT_EQ(f.child<StatusDot>("config_accessibilityDot")->color(), SystemColors::orange());
    PermissionManager::setGestureCheck({});
    EXPECT_TRUE(testwait::until([&] { return !grant->isVisible(); }));
    PermissionManager::setTrustCheckForTesting({});
}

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

TEST(ConfigWindow, NoteRowAppearsOnlyForAppleNotesAndNamesTheNote)
{
    struct Case
    {
        const char *name;
        SourceType active;
        std::optional<AppleNotesConfiguration> note;
        bool shown;
        const char *text;
    };
    const Case cases[] = {
        {"clipboard", SourceType::clipboard, std::nullopt, false, ""},
        {"notes without a note", SourceType::appleNotes, std::nullopt, true, "No note selected"},
        {"notes with a note", SourceType::appleNotes, AppleNotesConfiguration{"n1", "Talk"}, true,
         "Talk"},
        {"a long title ends in an ellipsis", SourceType::appleNotes,
         AppleNotesConfiguration{"n1", "Keynote talking points for the Monday all-hands"}, true,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([&](AppSettings &s) {
            s.activeSourceType = c.active;
            s.appleNotesConfig = c.note;
        });
        f.window->show();
        EXPECT_EQ(f.child<QWidget>("config_sourceConfigContainer")->isVisible(), c.shown);
        if (c.shown && c.text) {
            EXPECT_EQ(f.text("config_noteNameField"), QString::fromLatin1(c.text));
        }
        if (c.shown && !c.text) {
            auto *field = f.child<QLabel>("config_noteNameField");
            EXPECT_TRUE(field->text().endsWith(QChar(0x2026))) << field->text().toStdString();
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->width());
            EXPECT_EQ(field->toolTip(), c.note->noteName);
        }
    }
}

TEST(ConfigWindow, NoteSheetSelectsANoteAndCancellingKeepsThePreviousOne)
{
    const AppleNotesConfiguration previous{"n0", "Old talk"};
    Fixture f([&](AppSettings &s) {
        s.activeSourceType = SourceType::appleNotes;
        s.appleNotesConfig = previous;
    });
    int listings = 0;
    f.window->setNoteLister([&](std::function<void(AppleNotesSource::NoteListResult)> done) {
        ++listings;
        // Answers later, as the real listing does.
        QTimer::singleShot(0, [done] {
            done({std::nullopt, {{"n1", "Keynote"}, {"n2", "Podcast intro"}}});
        });
    });
    f.window->show();
    auto *select = f.child<QPushButton>("config_selectNoteButton");

    const auto openSheet = [&]() -> QComboBox * {
        select->click();
        EXPECT_TRUE(testwait::until([&] { return f.sheet<QDialog>() != nullptr; }));
        QDialog *sheet = f.sheet<QDialog>();
        if (!sheet)
            return nullptr;
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->palette().color(QPalette::Window), QColor(42, 42, 44));
        auto *popup = sheet->findChild<QComboBox *>(QStringLiteral("config_notePopup"));
        EXPECT_EQ(popup->count(), 2);
        EXPECT_EQ(popup->itemText(1), QStringLiteral("Podcast intro"));
        return popup;
    };
    const auto press = [&](const char *title) {
        for (QPushButton *button : f.sheet<QDialog>()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String(title))
                return button->click();
        ADD_FAILURE() << "no button " << title;
    };

    QComboBox *popup = openSheet();
    ASSERT_NE(popup, nullptr);
    popup->setCurrentIndex(1);
    press("Cancel");
    EXPECT_EQ(f.settings->appleNotesConfig, previous);
    EXPECT_EQ(f.text("config_noteNameField"), QStringLiteral("Old talk"));

    popup = openSheet();
    ASSERT_NE(popup, nullptr);
    popup->setCurrentIndex(1);
    press("Select");
    const AppleNotesConfiguration chosen{"n2", "Podcast intro"};
    EXPECT_EQ(f.settings->appleNotesConfig, chosen);
    EXPECT_EQ(f.reloaded()->appleNotesConfig, chosen);
    EXPECT_EQ(f.text("config_noteNameField"), QStringLiteral("Podcast intro"));
    EXPECT_EQ(listings, 2);
}

TEST(ConfigWindow, NoteListingFailuresAndEmptyListsAreExplained)
{
    struct Case
    {
        const char *name;
        AppleNotesSource::NoteListResult listing;
        const char *title;
        bool preferencesOpened;
    };
    const Case cases[] = {
        {"no notes", {}, "No Notes Found", false},
        {"automation refused", {ContentSourceError::permissionDenied(), {}}, nullptr, true},
        {"script failed", {ContentSourceError::scriptError("boom"), {}}, "Error", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([](AppSettings &s) { s.activeSourceType = SourceType::appleNotes; });
        bool opened = false;
        f.window->setAutomationPreferencesOpener([&] { opened = true; });
        f.window->setNoteLister(
            [&](std::function<void(AppleNotesSource::NoteListResult)> done) { done(c.listing); });
        f.window->show();
        f.child<QPushButton>("config_selectNoteButton")->click();
        EXPECT_EQ(opened, c.preferencesOpened);
        QMessageBox *alert = f.sheet();
        if (!c.title) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QString::fromLatin1(c.title));
        const QString expected =
            c.listing.error ? c.listing.error->errorDescription()
                            : QStringLiteral("You don't have any notes in Apple Notes yet.");
        EXPECT_EQ(alert->informativeText(), expected);
        alert->button(QMessageBox::Ok)->click();
    }
}

TEST(ConfigWindow, ChoosingTheActiveSourceSavesAndReportsIt)
{
    Fixture f([](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); });
    auto *popup = f.child<QComboBox>("config_sourcePopup");
    EXPECT_EQ(popup->currentText(), QStringLiteral("Clipboard"));
    QSignalSpy reported(f.window.get(), &ConfigWindow::onSourceChanged);
    QTest::keyClick(popup, Qt::Key_Up);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<SourceType>(), SourceType::obsidian);
    EXPECT_EQ(f.settings->activeSourceType, SourceType::obsidian);
    EXPECT_EQ(f.reloaded()->activeSourceType, SourceType::obsidian);
    EXPECT_EQ(f.sources->activeSource(), f.sources->sources[SourceType::obsidian].get());
}

TEST(ConfigWindow, TabVisitsTheControlsTopToBottom)
{
    Fixture f([](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); });
    PermissionManager::setTrustCheckForTesting([] { return false; });
    f.window->refreshUI();
    f.window->show();
    PermissionManager::setTrustCheckForTesting({});
    QWidget *start = f.window.get();
    const auto visited = [start] {
        QStringList order;
        for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
                order << w->objectName();
        }
        return order;
    };
    EXPECT_EQ(
        visited(),
        (QStringList{"config_obsidianToggle", "config_obsidianConfigButton", "config_sourcePopup",
                     "config_screenPopup", "config_widthSlider", "config_heightSlider",
                     "config_fontSlider", "config_xOffsetSlider", "config_tickFactorPopup",
                     "config_accessibilityFixButton", "config_autostartToggle"}));

    // Ctrl+Tab turns to the second page: the reading rows, top to bottom.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(),
                    Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.child<QTabBar>("config_tabs")->currentIndex(), 1);
    EXPECT_EQ(
        visited(),
        (QStringList{"config_wordsPerMinute", "qt_spinbox_lineedit", "config_paceInWordsToggle",
                     "config_paceKeysToggle", "config_paceWheelToggle", "config_sectionKeysToggle",
                     "config_countdownToggle", "config_readingLineToggle", "config_voiceInputPopup",
                     "config_followVoiceToggle", "config_presenterRemoteToggle"}));
}

TEST(ConfigWindow, PlacedWhereThePrompterLeavesItSeenAndScrollingOnAShortScreen)
{
    Fixture f;
    f.window->show();
    const QSize whole = f.window->size();
    auto *scroll = f.child<QScrollArea>("config_scrollArea");
    f.window->placeClearOf(QRect(1512, 0, 2560, 1440), QRect(2567, 0, 450, 300));
    EXPECT_EQ(f.window->frameGeometry().top(), 300);
    EXPECT_NEAR(f.window->frameGeometry().center().x(), 1512 + 1280, 1);

    // No room below an 800-high prompter: beside it, not under it.
    const QRect screen(0, 0, 1512, 982);
    const QRect prompter(531, 0, 450, 800);
    f.window->placeClearOf(screen, prompter);
    const QRect beside = f.window->frameGeometry();
    EXPECT_TRUE(screen.contains(beside)) << beside.x() << "," << beside.y();
    EXPECT_FALSE(beside.intersects(prompter)) << beside.x() << "," << beside.y();
    EXPECT_EQ(f.window->size(), whole);

    // A 1512 x 982 panel at a scale of 2 has 491 points: below the prompter, in the 235 left,
    // the column scrolls, all of it, and the keyboard brings the control it reaches into view.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.window->placeClearOf(QRect(0, 0, 756, 491), QRect(153, 0, 450, 256));
    EXPECT_EQ(f.window->frameGeometry().top(), 256);
    EXPECT_EQ(f.window->frameGeometry().height(), 235);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(testwait::until([&] { return bar->isVisible(); }));
    EXPECT_EQ(f.window->width(), whole.width() + bar->width());
    EXPECT_EQ(bar->maximum(), whole.height() - f.window->height());
    EXPECT_FALSE(f.window->frameGeometry().intersects(QRect(153, 0, 450, 256)));
    auto *speed = f.child<QComboBox>("config_tickFactorPopup");
    f.slider("config_xOffsetSlider")->setFocus();
    QTest::keyClick(f.slider("config_xOffsetSlider"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), speed);
    const QRect shown(speed->mapTo(scroll->viewport(), QPoint(0, 0)), speed->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));

    // Room again: the whole column, no scroll bar.
    f.window->placeClearOf(screen, QRect(531, 0, 450, 256));
    EXPECT_EQ(f.window->size(), whole);
    EXPECT_TRUE(testwait::until([&] { return !bar->isVisible(); }));
}

// A mouse drag beside the prompter: every step moves the value with the pointer and the window
// stays where it is; let go, it moves only if the prompter now reaches over it.
TEST(ConfigWindow, ADragMovesTheValueWithThePointerAndTheWindowStaysUntilLetGo)
{
    const QRect screen(0, 0, 1512, 982);
    struct Case
    {
        const char *slider;
        int step; // pixels per move, to the right
        bool movesOnRelease;
    };
    const Case cases[] = {
        {"config_heightSlider", 8, false},
        {"config_widthSlider", 8, true},
        {"config_xOffsetSlider", 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slider);
        Fixture f([](AppSettings &s) {
            s.width = 450;
            s.height = 600;
        });
        // The prompter as the app places it, following each change.
        const auto prompterFrame = [&] {
            return PrompterPlacement::prompterFrame(screen, f.settings->width, f.settings->height,
                                                    f.settings->xOffset);
        };
        QObject::connect(f.window.get(), &ConfigWindow::onSettingsChanged, f.window.get(),
                         [&] { f.window->keepClearOf(screen, prompterFrame()); });
        f.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->placeClearOf(screen, prompterFrame());
        const QPoint placed = f.window->pos();
        ASSERT_FALSE(f.window->frameGeometry().intersects(prompterFrame()));
        ASSERT_GT(placed.x(), prompterFrame().right()) << "beside, on the right";

        FractionalSlider *slider = f.slider(c.slider);
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->sliderPosition();
        QPoint at =
            slider->style()
                ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                .center();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(slider->isSliderDown());
        double previous = slider->exactValue();
        bool moved = false;
        for (int i = 0; i < 8; ++i) {
            at.rx() += c.step;
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
            const double value = slider->exactValue();
            EXPECT_GE(value, previous) << "step " << i;
            moved = moved || value > previous;
            previous = value;
            EXPECT_EQ(f.window->pos(), placed) << "step " << i;
        }
        EXPECT_TRUE(moved);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(f.window->pos() != placed, c.movesOnRelease);
        EXPECT_FALSE(f.window->frameGeometry().intersects(prompterFrame()) &&
                     f.window->pos() != placed)
            << "moved, it is clear of the prompter";
        EXPECT_EQ(f.reloaded()->width, f.settings->width);
    }
}

// "Start Cuebrow when I log in" is the session's autostart entry, the one `cuebrow --autostart`
// makes: it shows an entry made there, and switching it makes and removes that entry.
TEST(ConfigWindow, StartAtLoginShowsAndSwitchesTheSessionsAutostartEntry)
{
    Fixture f;
    f.window->show();
    auto *toggle = f.child<ToggleSwitch>("config_autostartToggle");
    EXPECT_EQ(f.text("config_autostartLabel"), QStringLiteral("Start Cuebrow when I log in"));
    EXPECT_FALSE(toggle->isChecked());

    // Made from the command line while the window is open: shown at the next refresh.
    ASSERT_TRUE(Autostart::enable(QCoreApplication::applicationFilePath()).ok);
    f.window->refreshUI();
    EXPECT_TRUE(toggle->isChecked());

    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(QFileInfo::exists(Autostart::entryPath()));
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    QFile entry(Autostart::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains(
        "\nExec=" + Autostart::execLine(QCoreApplication::applicationFilePath()).toUtf8() + "\n"));
    EXPECT_EQ(f.sheet(), nullptr);

    // A folder that cannot be made: the switch stays off and a sheet says why.
    ASSERT_TRUE(Autostart::disable().ok);
    f.window->refreshUI();
    const QString folder = QFileInfo(Autostart::entryPath()).path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    f.home.writeFile(QDir(f.home.path()).relativeFilePath(folder), "not a folder");
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    QMessageBox *sheet = f.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->icon(), QMessageBox::Warning);
    EXPECT_TRUE(sheet->informativeText().contains(folder))
        << sheet->informativeText().toStdString();
}

TEST(ConfigWindow, EscapeClosesAnOpenListFirstAndThenTheWindow)
{
    Fixture f([](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); });
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    for (const char *name :
         {"config_sourcePopup", "config_screenPopup", "config_tickFactorPopup"}) {
        SCOPED_TRACE(name);
        auto *popup = f.child<QComboBox>(name);
        popup->setFocus();
        popup->showPopup();
        QWidget *list = popup->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(f.window->isVisible());
    }
    // With the list closed, Escape on a control closes the window, as in a dialog.
    f.slider("config_widthSlider")->setFocus();
    QTest::keyClick(f.slider("config_widthSlider"), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
}

TEST(ConfigWindow, AHostileWidthAndOffsetShowTheHandleAtTheEndTheLabelNames)
{
    Fixture f([](AppSettings &s) {
        s.width = -1e12;
        s.xOffset = 1e12;
    });
    FractionalSlider *position = f.slider("config_xOffsetSlider");
    EXPECT_EQ(position->exactMaximum(), (1512 + 1e12) / 2);
    EXPECT_EQ(f.text("config_xOffsetLabel"), QStringLiteral("+500000000756px right"));
    EXPECT_EQ(position->value(), position->maximum());
    EXPECT_LT(position->minimum(), position->maximum());
}
