// The prompter as the app puts it together: its controls' signals, auto-scroll's controller
// and engine, and the settings window, connected by the delegate.
#include "app/AppDelegate.h"

#include "platform/fake/FakeDisplayLink.h"
#include "scroll/AutoScrollController.h"
#include "scroll/DisplayLinkScroller.h"
#include "scroll/TimerScroller.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ScriptView.h"
#include "ui/PrompterPlacement.h"
#include "ui/settings/ConfigWindow.h"

#include "ShellTestSupport.h"

#include "support/Wait.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// 600 ticks a second: one second of frames is 600 ticks.
constexpr std::uint64_t ticksPerSecond = 600;

QString longScript()
{
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("Line %1 of a script long enough to scroll.\n\n").arg(i);
    return text;
}

class PrompterWiring : public testing::Test
{
protected:
    void launch()
    {
        fakes.home.writeFile(QString(ShellFakes::supportPath) + "clipboard-content.md",
                             longScript().toUtf8());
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

TEST_F(PrompterWiring, SettingsButtonOpensTheSettingsWhereThePlacementPutsThem)
{
    // With the frame it is shown with: before its first showing the window has none, and its
    // bottom edge would end up past the screen's by the frame's height.
    launch();
    ConfigWindow *settings = delegate->configWindow();
    ASSERT_FALSE(settings->isVisible());
    click("prompter_configButton");
    ASSERT_TRUE(settings->isVisible());
    const QRect screen = prompter->screen()->geometry();
    const QRect frame = prompter->geometry();
    EXPECT_EQ(settings->pos(),
              PrompterPlacement::settingsWindowPosition(screen, settings->frameGeometry().size(),
                                                        frame.height(), frame.x(), frame.width()));
}

} // namespace
