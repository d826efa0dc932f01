// Following the voice as the app puts it together: the prompter's switch, the settings, the
// recogniser and the microphone (fakes), auto-scroll's engine on frames the test fires.
#include "app/AppDelegate.h"
#include "app/VoiceControl.h"

#include "platform/fake/FakeDisplayLink.h"
#include "scroll/AutoScrollController.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ScriptView.h"
#include "ui/settings/ConfigWindow.h"
#include "voice/VoiceFollowing.h"

#include "ShellTestSupport.h"

#include "support/FakeVoiceDevices.h"
#include "support/Wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr std::uint64_t ticksPerSecond = 600;

class VoiceWiring : public testing::Test, protected FakeVoiceDevices
{
protected:
    void SetUp() override
    {
        // A model of its own: the recogniser is a fake, the dictionary is the script's words.
        modelFolder = fakes.home.path() + QStringLiteral("/model");
        fakes.home.writeFile(QStringLiteral("model/acoustic/mdef"), QByteArray());
        // The numbers of the lines too: no word is left for espeak-ng, whose process would be
        // started from the preparing thread.
        QByteArray dictionary = "line L AY N\nof AH V\na AH\nscript S K R IH P T\nlong L AO NG\n"
                                "enough IH N AH F\nto T UW\nscroll S K R OW L\n";
        for (int i = 1; i <= 60; ++i)
            dictionary += QByteArray::number(i) + " N AH M B ER\n";
        fakes.home.writeFile(QStringLiteral("model/words.dict"), dictionary);
        fakes.home.writeFile(TempHome::dataFile("clipboard-content.md"),
                             numberedScript(60).toUtf8());
    }

    void TearDown() override { delegate.reset(); }

    void launch()
    {
        links.emplace(FakeDisplayLinkFactory::Outcome::Create, ticksPerSecond);
        delegate = std::make_unique<AppDelegate>();
        delegate->settings().voiceModelFolder = modelFolder;
        delegate->applicationDidFinishLaunching();
        prompter = delegate->prompterWindow();
        ASSERT_TRUE(testwait::until([&] { return view().maximumScrollPosition() > 300; }));
    }

    ScriptView &view() const { return *prompter->findChild<ScriptView *>(); }
    QAbstractButton *button(const char *name) const
    {
        return prompter->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // The microphone the follower opened: the last one made that is not the settings' lister.
    FakeAudioInput *microphone() const
    {
        for (auto it = microphones.rbegin(); it != microphones.rend(); ++it) {
            if (*it && (*it)->starts > 0)
                return *it;
        }
        return nullptr;
    }
    // One second of frames.
    void runFor(FakeDisplayLink &link, int seconds)
    {
        for (int frame = 0; frame < 60 * seconds; ++frame) {
            link.fire(m_ticks);
            m_ticks += ticksPerSecond / 60;
            QCoreApplication::sendPostedEvents();
        }
    }

    ShellFakes fakes;
    QString modelFolder;
    std::optional<FakeDisplayLinkFactory> links;
    std::unique_ptr<AppDelegate> delegate;
    PrompterWindow *prompter = nullptr;

private:
    std::uint64_t m_ticks = 0;
};

TEST_F(VoiceWiring, TheSwitchOpensTheMicrophoneAndTheTextFollowsWhatIsHeard)
{
    launch();
    FakeDisplayLink &link = *links->lastLink();
    ASSERT_NE(button("prompter_followVoiceButton"), nullptr);
    button("prompter_followVoiceButton")->click();
    EXPECT_TRUE(delegate->settings().followVoice);
    EXPECT_TRUE(fakes.home.readFile(ShellFakes::configPath()).contains("\"followVoice\": true"));
    ASSERT_TRUE(testwait::until([&] { return recogniser && recogniser->script; }));
    EXPECT_DOUBLE_EQ(recogniser->script->knownShare, 1.0) << "every word is in the dictionary";
    // The microphone opens only once the recogniser is ready.
    EXPECT_EQ(microphone(), nullptr);
    recogniser->becomeReady();
    ASSERT_NE(microphone(), nullptr);
    EXPECT_TRUE(microphone()->running);
    EXPECT_TRUE(delegate->autoScroll()->isFollowing());
    EXPECT_TRUE(link.isRunning());
    EXPECT_EQ(button("prompter_followVoiceButton")->toolTip(), "Following your voice");

    // Nothing heard: the text holds.
    runFor(link, 1);
    EXPECT_EQ(view().scrollPosition(), 0);
    // Six lines read: the text glides until the sixth is at the reading line.
    QStringList said;
    for (int i = 1; i <= 6; ++i)
        said += QStringLiteral("line %1 of a script long enough to scroll").arg(i).split(u' ');
    recogniser->hear(said, true);
    runFor(link, 1);
    const double gliding = view().scrollPosition();
    EXPECT_GT(gliding, 0);
    runFor(link, 4);
    const double arrived = view().scrollPosition();
    EXPECT_GT(arrived, gliding);
    runFor(link, 2);
    EXPECT_NEAR(view().scrollPosition(), arrived, 1);

    // A hand scroll far on re-seats the follower there: the text stays where the hand put it.
    prompter->performScroll(-300);
    emit prompter->scrolledByHand();
    const double byHand = view().scrollPosition();
    runFor(link, 2);
    EXPECT_EQ(view().scrollPosition(), byHand);

    // Off: the microphone closes, auto-scroll has its own engine state back.
    button("prompter_followVoiceButton")->click();
    EXPECT_FALSE(delegate->settings().followVoice);
    EXPECT_FALSE(microphone()->running);
    EXPECT_FALSE(delegate->autoScroll()->isFollowing());
    EXPECT_FALSE(link.isRunning());
}

// The parts read alike: without the re-seat the words said after a jump over a part would be
// placed in the part jumped over, behind the text, which would then hold there.
TEST_F(VoiceWiring, AMoveToASectionReseatsTheFollowerWhereTheTextArrives)
{
    QString text;
    for (int part = 1; part <= 3; ++part) {
        text += QStringLiteral("# Scroll %1\n\n").arg(part);
        for (int i = 1; i <= 20; ++i)
            text += QStringLiteral("Line %1 of a script long enough to scroll.\n\n").arg(i);
    }
    fakes.home.writeFile(TempHome::dataFile("clipboard-content.md"), text.toUtf8());
    launch();
    FakeDisplayLink &link = *links->lastLink();
    button("prompter_followVoiceButton")->click();
    ASSERT_TRUE(testwait::until([&] { return recogniser && recogniser->script; }));
    recogniser->becomeReady();
    ASSERT_TRUE(delegate->autoScroll()->isFollowing());
    recogniser->hear(
        QStringLiteral("line 1 of a script long enough to scroll line 2 of a script").split(u' '),
        true);
    runFor(link, 2);
    const double before = view().scrollPosition();

    // On to the third part.
    for (int jump = 0; jump < 2; ++jump) {
        delegate->nextSection();
        ASSERT_TRUE(delegate->autoScroll()->isGliding());
        runFor(link, 1);
        ASSERT_FALSE(delegate->autoScroll()->isGliding());
    }
    const double arrived = view().scrollPosition();
    EXPECT_GT(arrived, before + 600);
    runFor(link, 2);
    EXPECT_NEAR(view().scrollPosition(), arrived, 1);
    // The speaker goes on in the new part: the text follows on from where it arrived.
    recogniser->hear(QStringLiteral("line 1 of a script long enough to scroll line 2 of a script "
                                    "long enough to scroll")
                         .split(u' '),
                     true);
    runFor(link, 2);
    EXPECT_GT(view().scrollPosition(), arrived);
}

TEST_F(VoiceWiring, TheMicrophonesAreListedOnlyWhereTheSettingsShowThem)
{
    launch();
    EXPECT_TRUE(microphones.empty()) << "a launch asked the sound server for its microphones";
    delegate->showConfig();
    EXPECT_TRUE(microphones.empty()) << "the voice row is on the second page";
    delegate->configWindow()->findChild<QTabBar *>("config_tabs")->setCurrentIndex(1);
    ASSERT_EQ(microphones.size(), 1u);
    auto *popup = delegate->configWindow()->findChild<QComboBox *>("config_voiceInputPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->findText("Test microphone"), -1);
}

TEST_F(VoiceWiring, AFailureIsOneLineInThePrompterAndAutoScrollStillWorks)
{
    refusal = QStringLiteral("The sound server refused the microphone Test microphone");
    launch();
    testing::internal::CaptureStdout();
    button("prompter_followVoiceButton")->click();
    ASSERT_TRUE(testwait::until([&] { return recogniser && recogniser->script; }));
    recogniser->becomeReady();
    auto *notice = prompter->findChild<QLabel *>("prompter_voiceNotice");
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(testwait::until([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), refusal);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(refusal.toStdString() + "\n"), std::string::npos) << output;
    EXPECT_FALSE(delegate->autoScroll()->isFollowing());

    // Auto-scroll runs as ever.
    button("prompter_autoScrollButton")->click();
    EXPECT_TRUE(delegate->autoScroll()->isRunning());
    EXPECT_TRUE(links->lastLink()->isRunning());

    // Switched off in the settings window: the line goes.
    delegate->showConfig();
    auto *toggle =
        delegate->configWindow()->findChild<QAbstractButton *>("config_followVoiceToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    EXPECT_FALSE(delegate->settings().followVoice);
    EXPECT_FALSE(notice->isVisible());
}

} // namespace
