// The prompter as the app puts it together: its controls' signals, auto-scroll's controller
// and engine, and the settings window, connected by the delegate.
#include "app/AppDelegate.h"

#include "platform/fake/FakeDisplayLink.h"
#include "platform/fake/FakeGlobalInput.h"
#include "scroll/AutoScrollController.h"
#include "scroll/DisplayLinkScroller.h"
#include "scroll/TimerScroller.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PaceStatus.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ReadingStatistics.h"
#include "ui/prompter/ScriptView.h"
#include "ui/PrompterPlacement.h"
#include "ui/settings/ConfigWindow.h"

#include "ShellTestSupport.h"

#include "support/Wait.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace {

using Json = nlohmann::json;

// 600 ticks a second: one second of frames is 600 ticks.
constexpr std::uint64_t ticksPerSecond = 600;

class PrompterWiring : public testing::Test
{
protected:
    void launch()
    {
        fakes.home.writeFile(TempHome::dataFile("clipboard-content.md"),
                             numberedScript(200).toUtf8());
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        prompter = delegate->prompterWindow();
        ASSERT_TRUE(testwait::until([&] { return view().maximumScrollPosition() > 300; }));
    }

    ScriptView &view() const { return *prompter->findChild<ScriptView *>(); }
    void click(const char *name) const
    {
        auto *button = prompter->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    ShellFakes fakes;
    std::optional<FakeDisplayLinkFactory> links;
    std::unique_ptr<AppDelegate> delegate;
    PrompterWindow *prompter = nullptr;
};

TEST_F(PrompterWiring, AutoScrollMovesTheTextByTheEnginesStepsUntilSwitchedOff)
{
    links.emplace(FakeDisplayLinkFactory::Outcome::Create, ticksPerSecond);
    launch();
    ASSERT_NE(dynamic_cast<const DisplayLinkScroller *>(&delegate->autoScroll()->engine()),
              nullptr);
    FakeDisplayLink &link = *links->lastLink();
    EXPECT_FALSE(link.isRunning());

    // Speed 0 in a fresh config: switching on restores 2, which at the medium rate is
    // 5.12 points a second.
    click("prompter_autoScrollButton");
    ASSERT_TRUE(link.isRunning());
    EXPECT_DOUBLE_EQ(delegate->autoScroll()->pointsPerSecond(), 5.12);
    ASSERT_TRUE(link.fire(0)); // a first frame: 1/60 s, below a tenth of a point
    ASSERT_TRUE(link.fire(600));
    QCoreApplication::sendPostedEvents();
    EXPECT_NEAR(view().scrollPosition(), 5.12 + 5.12 / 60, 1e-9);

    // A new rate in the settings window reaches the engine before the next frame.
    const double before = view().scrollPosition();
    QTest::keyClick(delegate->configWindow()->findChild<QComboBox *>("config_tickFactorPopup"),
                    Qt::Key_Down);
    ASSERT_EQ(delegate->settings().scrollRate, ScrollRate::fast);
    ASSERT_TRUE(link.fire(1200));
    QCoreApplication::sendPostedEvents();
    EXPECT_NEAR(view().scrollPosition(), before + 7.68, 1e-9);

    // A step on its way when auto-scroll is switched off does not move the text.
    const double stopped = view().scrollPosition();
    ASSERT_TRUE(link.fire(1800));
    click("prompter_autoScrollButton");
    EXPECT_FALSE(link.isRunning());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view().scrollPosition(), stopped);
    EXPECT_FALSE(link.fire(2400)) << "a stopped link has no frames";
}

TEST_F(PrompterWiring, WithoutADisplayLinkTheTimerEngineScrolls)
{
    links.emplace(FakeDisplayLinkFactory::Outcome::Fail);
    testing::internal::CaptureStdout();
    launch();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Failed to create CVDisplayLink, falling back to Timer\n"),
              std::string::npos)
        << output;
    ASSERT_NE(dynamic_cast<const TimerScroller *>(&delegate->autoScroll()->engine()), nullptr);

    click("prompter_autoScrollButton");
    EXPECT_TRUE(delegate->autoScroll()->engine().isRunning());
    EXPECT_TRUE(testwait::until([&] { return view().scrollPosition() > 1; }));
    click("prompter_autoScrollButton");
    EXPECT_FALSE(delegate->autoScroll()->engine().isRunning());
}

TEST_F(PrompterWiring, PaceStepsFromAnyApplicationOrOurWindowsFollowTheScriptAndAreSaved)
{
    links.emplace(FakeDisplayLinkFactory::Outcome::Create, ticksPerSecond);
    launch();
    FakeGlobalInput &input = *fakes.globalInput;
    ASSERT_TRUE(input.hasPaceShortcuts());
    ASSERT_TRUE(input.hasPaceWheel());
    AutoScrollController &scroll = *delegate->autoScroll();
    const ReadingPace &pace = *prompter->readingPace();
    // The whole script, not its first part shown ahead.
    ASSERT_TRUE(testwait::until([&] { return !prompter->isPreparingText(); }));
    ASSERT_GT(pace.map().totalWords(), 1000);

    // Nothing runs yet: the first step starts from the saved pace.
    emit input.paceStepRequested(1);
    ASSERT_TRUE(testwait::until([&] { return scroll.pacesInWords(); }));
    EXPECT_EQ(scroll.pace(), 105);
    const auto *flash = prompter->findChild<QLabel *>(QStringLiteral("prompter_paceFlash"));
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->text(), QStringLiteral("105 wpm"));
    const Json saved = Json::parse(fakes.home.readFile(ShellFakes::configPath()).toStdString());
    EXPECT_EQ(saved["paceInWordsPerMinute"], true);
    EXPECT_EQ(saved["wordsPerMinute"], 105);

    const QKeyEvent down(QEvent::KeyPress, Qt::Key_Down,
                         Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_TRUE(delegate->handleKeyDown(down));
    EXPECT_TRUE(delegate->handleKeyDown(down));
    EXPECT_EQ(scroll.pace(), 95);
    EXPECT_EQ(flash->text(), QStringLiteral("95 wpm"));

    const auto *stats = prompter->findChild<QLabel *>(QStringLiteral("prompter_statsLabel"));
    const QString written = stats->text();
    EXPECT_TRUE(written.endsWith(ReadingStatistics::readingTimeText(
        view().maximumScrollPosition(),
        AutoScrollController::runningPointsPerSecond(delegate->settings()))))
        << written.toStdString();

    // Running, the engine keeps the pace where the reading line is, step by step; the button
    // shows that it runs.
    auto *button = prompter->findChild<QAbstractButton *>("prompter_autoScrollButton");
    const QColor pausedColour = button->palette().color(QPalette::ButtonText);
    click("prompter_autoScrollButton");
    EXPECT_NE(button->palette().color(QPalette::ButtonText), pausedColour);
    FakeDisplayLink &link = *links->lastLink();
    EXPECT_DOUBLE_EQ(scroll.pointsPerSecond(), pace.pointsPerSecond(95));
    ASSERT_TRUE(link.fire(0));
    ASSERT_TRUE(link.fire(600));
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(view().scrollPosition(), 1);
    EXPECT_DOUBLE_EQ(scroll.pointsPerSecond(), pace.pointsPerSecond(95));

    // The statistics show the pace and the time left while it runs, the written label paused.
    // (After the time spent speaking, which the clock of the machine keeps.)
    const auto endsWith = [&](const QString &end) {
        return stats->text().endsWith(QStringLiteral(" · ") + end);
    };
    EXPECT_TRUE(endsWith(PaceStatus::text(95, pace.secondsLeft(95))))
        << stats->text().toStdString();
    emit input.paceStepRequested(1);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(endsWith(PaceStatus::text(100, pace.secondsLeft(100))))
        << stats->text().toStdString();
    click("prompter_autoScrollButton");
    EXPECT_EQ(stats->text(), written);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), pausedColour);

    // Switched off in the settings, the keys and the wheel are let go of.
    delegate->settings().paceShortcutsEnabled = false;
    delegate->settings().paceWheelEnabled = false;
    emit delegate->configWindow()->onSettingsChanged();
    EXPECT_FALSE(input.hasPaceShortcuts());
    EXPECT_FALSE(input.hasPaceWheel());
    EXPECT_TRUE(input.hasSectionShortcuts());
    delegate->settings().sectionShortcutsEnabled = false;
    emit delegate->configWindow()->onSettingsChanged();
    EXPECT_FALSE(input.hasSectionShortcuts());
    // The flash goes by itself.
    EXPECT_TRUE(testwait::until([&] { return !flash->isVisible(); }));
}

TEST_F(PrompterWiring, SectionKeysFromAnyApplicationOrOurWindowsGlideToEachHeading)
{
    links.emplace(FakeDisplayLinkFactory::Outcome::Create, ticksPerSecond);
    QString script;
    for (int s = 1; s <= 3; ++s) {
        // After a line cut anywhere: a heading starts a line of its own.
        script += QStringLiteral("%1# Chapter %2\n\n").arg(s > 1 ? "\n\n" : "").arg(s);
        script += numberedScript(200).left(1500);
    }
    fakes.home.writeFile(TempHome::dataFile("clipboard-content.md"), script.toUtf8());
    delegate = std::make_unique<AppDelegate>();
    delegate->applicationDidFinishLaunching();
    prompter = delegate->prompterWindow();
    ASSERT_TRUE(testwait::until(
        [&] { return delegate->sectionTitles().size() == 3 && !prompter->isPreparingText(); }));
    FakeGlobalInput &input = *fakes.globalInput;
    ASSERT_TRUE(input.hasSectionShortcuts());
    FakeDisplayLink &link = *links->lastLink();
    const ReadingPace &pace = *prompter->readingPace();
    // Frames of the link until the glide has arrived.
    std::uint64_t now = 0;
    const auto glide = [&] {
        for (int frame = 0; delegate->autoScroll()->isGliding() && frame < 200; ++frame) {
            link.fire(now += ticksPerSecond / 60);
            QCoreApplication::sendPostedEvents();
        }
    };
    QSignalSpy titles(delegate.get(), &AppDelegate::currentSectionChanged);

    emit input.nextSectionRequested();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(link.isRunning());
    glide();
    EXPECT_NEAR(pace.readingLine(), pace.sections().sections()[1].top, 1e-6);
    EXPECT_EQ(delegate->currentSectionTitle(), QStringLiteral("Chapter 2"));
    EXPECT_FALSE(link.isRunning());

    const QKeyEvent right(QEvent::KeyPress, Qt::Key_Right,
                          Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_TRUE(delegate->handleKeyDown(right));
    glide();
    EXPECT_EQ(delegate->currentSectionTitle(), QStringLiteral("Chapter 3"));
    emit input.previousSectionRequested();
    QCoreApplication::sendPostedEvents();
    glide();
    EXPECT_EQ(delegate->currentSectionTitle(), QStringLiteral("Chapter 2"));
    emit input.backToStartRequested();
    QCoreApplication::sendPostedEvents();
    glide();
    EXPECT_EQ(view().scrollPosition(), 0);
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("Chapter 1"));
}

TEST_F(PrompterWiring, SettingsButtonOpensTheSettingsWhereThePlacementPutsThem)
{
    // With the frame it is shown with: before its first showing the window has none, and its
    // bottom edge would end up past the screen's by the frame's height.
    launch();
    ConfigWindow *settings = delegate->configWindow();
    ASSERT_FALSE(settings->isVisible());
    click("prompter_configButton");
    ASSERT_TRUE(settings->isVisible());
    const QRect screen = prompter->screen()->availableGeometry();
    const QRect frame = prompter->geometry();
    EXPECT_EQ(settings->frameGeometry(), PrompterPlacement::settingsWindowPlace(
                                             screen, settings->frameGeometry().size(), frame)
                                             .frame);
}

} // namespace
