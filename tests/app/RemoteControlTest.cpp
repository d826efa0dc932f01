// The command channel's requests and the presenter remote's keys carried out on the app as the
// delegate puts it together.
#include "app/RemoteControl.h"

#include "app/AppDelegate.h"
#include "app/ReadingSession.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeDisplayLink.h"
#include "platform/fake/FakeGlobalInput.h"
#include "scroll/AutoScrollController.h"
#include "settings/AppSettings.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/settings/ConfigWindow.h"
#include "voice/fake/FakeSpeechRecogniser.h"

#include "ShellTestSupport.h"

#include "support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

using Json = nlohmann::json;
using Command = RemoteRequest::Command;

RemoteRequest request(Command command, int number = 0, QString script = {}, bool on = false)
{
    RemoteRequest r;
    r.command = command;
    r.number = number;
    r.script = std::move(script);
    r.on = on;
    return r;
}

QString script(int lines)
{
    return numberedScript(lines, QStringLiteral("a talk long enough to scroll for a while."));
}

class RemoteControlTest : public testing::Test
{
protected:
    explicit RemoteControlTest(const QByteArray &config = R"({"hasCompletedOnboarding": true})")
        : fakes(config)
    {
        // Following the voice hears nothing here: a model of the script's words, a recogniser
        // and a microphone that stay silent.
        fakes.home.writeFile(QStringLiteral("model/acoustic/mdef"), QByteArray());
        // The numbers of the lines too: no word is left for espeak-ng, whose process would be
        // started from the preparing thread.
        QByteArray dictionary = "line L AY N\nof AH V\na AH\ntalk T AO K\nlong L AO NG\n"
                                "enough IH N AH F\nto T UW\nscroll S K R OW L\nfor F AO R\n"
                                "while W AY L\n";
        for (int i = 1; i <= 120; ++i)
            dictionary += QByteArray::number(i) + " N AH M B ER\n";
        fakes.home.writeFile(QStringLiteral("model/words.dict"), dictionary);
        SpeechRecogniser::setFactoryForTesting(
            [](const VoiceModel &) { return std::make_unique<FakeSpeechRecogniser>(); });
        AudioInput::setFactoryForTesting([] { return std::make_unique<FakeAudioInput>(); });
    }
    ~RemoteControlTest() override
    {
        remote.reset();
        delegate.reset();
        SpeechRecogniser::setFactoryForTesting({});
        AudioInput::setFactoryForTesting({});
    }

    void launch(const QString &text = script(120))
    {
        fakes.home.writeFile(TempHome::dataFile("clipboard-content.md"), text.toUtf8());
        delegate = std::make_unique<AppDelegate>();
        delegate->settings().voiceModelFolder = fakes.home.path() + QStringLiteral("/model");
        remote = std::make_unique<RemoteControl>(*delegate);
        delegate->applicationDidFinishLaunching();
        prompter = delegate->prompterWindow();
    }
    bool scriptShown()
    {
        return testwait::until([&] { return prompter->scrollableHeight() > 300; });
    }
    RemoteReply send(Command command, int number = 0, QString text = {}, bool on = false)
    {
        return remote->handle(request(command, number, std::move(text), on));
    }
    Json status() { return Json::parse(remote->status().toStdString()); }
    Json config() const
    {
        return Json::parse(fakes.home.readFile(ShellFakes::configPath()).toStdString());
    }

    ShellFakes fakes;
    FakeDisplayLinkFactory links;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<RemoteControl> remote;
    PrompterWindow *prompter = nullptr;
};

} // namespace

TEST_F(RemoteControlTest, EachCommandChangesWhatItNames)
{
    launch();
    ASSERT_TRUE(scriptShown());
    const struct
    {
        Command command;
        int number;
        std::function<bool(const Json &config, const Json &status)> holds;
        bool on = false;
    } steps[] = {
        {Command::start, 0,
         [](const Json &c, const Json &s) {
             return c["autoScrollEnabled"] == true && s["running"] == true;
         }},
        {Command::start, 0, [](const Json &, const Json &s) { return s["running"] == true; }},
        {Command::stop, 0,
         [](const Json &c, const Json &s) {
             return c["autoScrollEnabled"] == false && s["running"] == false;
         }},
        {Command::toggle, 0, [](const Json &, const Json &s) { return s["running"] == true; }},
        {Command::toggle, 0, [](const Json &, const Json &s) { return s["running"] == false; }},
        {Command::pace, 143,
         [](const Json &c, const Json &s) {
             return c["wordsPerMinute"] == 145 && c["paceInWordsPerMinute"] == true &&
                    s["pace"] == 145;
         }},
        {Command::faster, 0,
         [](const Json &c, const Json &s) {
             return c["wordsPerMinute"] == 150 && s["pace"] == 150;
         }},
        {Command::slower, 0,
         [](const Json &c, const Json &) { return c["wordsPerMinute"] == 145; }},
        {Command::hide, 0, [](const Json &, const Json &s) { return s["visible"] == false; }},
        {Command::show, 0, [](const Json &, const Json &s) { return s["visible"] == true; }},
        {Command::collapse, 0, [](const Json &, const Json &s) { return s["collapsed"] == true; }},
        {Command::collapse, 0, [](const Json &, const Json &s) { return s["collapsed"] == true; }},
        {Command::expand, 0, [](const Json &, const Json &s) { return s["collapsed"] == false; }},
        {Command::follow, 0,
         [](const Json &c, const Json &s) {
             return c["followVoice"] == true && s["following"] == true;
         },
         true},
        {Command::follow, 0, [](const Json &, const Json &s) { return s["following"] == true; },
         true},
        {Command::follow, 0,
         [](const Json &c, const Json &s) {
             return c["followVoice"] == false && s["following"] == false;
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(RemoteRequest::info(step.command).word);
        const RemoteReply reply = send(step.command, step.number, {}, step.on);
        EXPECT_TRUE(reply.ok) << reply.text.toStdString();
        EXPECT_TRUE(reply.text.isEmpty());
        const Json now = status();
        EXPECT_TRUE(step.holds(config(), now)) << now.dump();
    }
}

TEST_F(RemoteControlTest, AStatusTellsWhereTheScriptIsAndWhatIsLeft)
{
    launch();
    ASSERT_TRUE(scriptShown());
    ASSERT_TRUE(send(Command::pace, 120).ok);
    const RemoteReply reply = send(Command::status);
    ASSERT_TRUE(reply.ok);
    EXPECT_FALSE(reply.text.contains(u'\n'));
    Json first = Json::parse(reply.text.toStdString());
    EXPECT_EQ(first["running"], false);
    EXPECT_EQ(first["pace"], 120);
    EXPECT_EQ(first["position"], 0);
    EXPECT_EQ(first["section"], nullptr);
    EXPECT_EQ(first["source"], "clipboard");
    ASSERT_TRUE(first["timeLeft"].is_number_integer()) << first.dump();
    // 120 lines of 11 words at 120 words a minute: about eleven minutes.
    EXPECT_NEAR(first["timeLeft"].get<double>(), 660, 60);

    prompter->performScroll(-prompter->scrollableHeight() / 2);
    const Json half = status();
    EXPECT_NEAR(half["position"].get<double>(), 0.5, 0.001);
    EXPECT_LT(half["timeLeft"].get<double>(), first["timeLeft"].get<double>() * 0.6);
}

TEST_F(RemoteControlTest, ALoadIsAPasteAndIsKept)
{
    launch();
    ASSERT_TRUE(scriptShown());
    const QString text = QStringLiteral("# From a script\n\nWords sent by --load, ünïcode 🎤.\n");
    ASSERT_TRUE(send(Command::load, 0, text).ok);
    EXPECT_EQ(delegate->settings().activeSourceType, SourceType::clipboard);
    // Stored beside the main thread, as a paste is.
    EXPECT_TRUE(testwait::until([&] {
        return QString::fromUtf8(fakes.home.readFile(TempHome::dataFile("clipboard-content.md"))) ==
               text;
    }));
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() == text; }));

    const RemoteReply empty = send(Command::load, 0, QString());
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.text, "the script is empty; nothing was loaded");
    EXPECT_EQ(prompter->lastRawContent(), text);
}

TEST_F(RemoteControlTest, WhatCannotBeDoneIsRefusedWithWhy)
{
    launch();
    const struct
    {
        Command command;
        int number;
        const char *why;
    } cases[] = {
        {Command::pace, 59, "the pace is 60 to 250 words per minute, not 59"},
        {Command::pace, 251, "the pace is 60 to 250 words per minute, not 251"},
        {Command::nextSection, 0, "the script has no headings to go to"},
        {Command::previousSection, 0, "the script has no headings to go to"},
    };
    for (const auto &c : cases) {
        const RemoteReply reply = send(c.command, c.number);
        EXPECT_FALSE(reply.ok);
        EXPECT_TRUE(reply.text.startsWith(QString::fromUtf8(c.why))) << reply.text.toStdString();
    }
    EXPECT_EQ(config()["wordsPerMinute"], AppSettings::defaultWordsPerMinute);

    // Without a model it could never listen: refused, and the switch stays off.
    delegate->settings().voiceModelFolder = fakes.home.path() + QStringLiteral("/no-model");
    const RemoteReply follow = send(Command::follow, 0, {}, true);
    EXPECT_FALSE(follow.ok);
    EXPECT_TRUE(follow.text.startsWith("No speech model in ")) << follow.text.toStdString();
    EXPECT_EQ(config()["followVoice"], false);
    EXPECT_EQ(status()["following"], false);
}

TEST_F(RemoteControlTest, SectionCommandsAndPresenterKeysGlideToEachHeadingTheStatusNames)
{
    QString text;
    for (int chapter = 1; chapter <= 3; ++chapter)
        text += QStringLiteral("# Chapter %1\n\n").arg(chapter) + script(20);
    launch(text);
    ASSERT_TRUE(testwait::until(
        [&] { return delegate->sectionTitles().size() == 3 && !prompter->isPreparingText(); }));
    EXPECT_EQ(status()["section"], "Chapter 1");
    FakeDisplayLink &link = *links.lastLink();
    std::uint64_t now = 0;
    const auto command = [&](Command c) {
        return [&, c] {
            const RemoteReply reply = send(c);
            EXPECT_TRUE(reply.ok) << reply.text.toStdString();
        };
    };
    const struct
    {
        const char *what;
        std::function<void()> act;
        const char *section;
    } steps[] = {
        {"next", command(Command::nextSection), "Chapter 2"},
        {"next", command(Command::nextSection), "Chapter 3"},
        {"Page Up", [&] { remote->presenterPrevious(); }, "Chapter 2"},
        // Stopped, but not at the top: the next section, not a start.
        {"Page Down", [&] { remote->presenterNext(); }, "Chapter 3"},
        {"previous", command(Command::previousSection), "Chapter 2"},
        {"top", command(Command::top), "Chapter 1"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Frames until the glide has arrived: over several, not a cut.
        int frames = 0;
        for (; delegate->autoScroll()->isGliding() && frames < 200; ++frames) {
            link.fire(now += 1'000'000'000 / 60);
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_GT(frames, 1);
        EXPECT_EQ(status()["section"], step.section) << status().dump();
        EXPECT_FALSE(delegate->autoScroll()->isRunning());
    }
    EXPECT_EQ(status()["position"], 0);
}

class RemoteControlCountdown : public RemoteControlTest
{
protected:
    RemoteControlCountdown()
        : RemoteControlTest(R"({"hasCompletedOnboarding": true, "countdownEnabled": true})")
    {}
};

TEST_F(RemoteControlCountdown, AStartDuringTheCountdownKeepsItAndAStopCallsItOff)
{
    launch();
    ASSERT_TRUE(scriptShown());
    const ReadingSession &session = *delegate->readingSession();
    for (const auto &[command, countingDown] :
         {std::pair{Command::start, true}, {Command::start, true}, {Command::stop, false}}) {
        SCOPED_TRACE(RemoteRequest::info(command).word);
        EXPECT_TRUE(send(command).ok);
        EXPECT_EQ(session.isCountingDown(), countingDown);
        EXPECT_EQ(status()["running"], false);
    }
}

class RemoteControlWelcome : public RemoteControlTest
{
protected:
    RemoteControlWelcome()
        : RemoteControlTest(R"({"hasCompletedOnboarding": false})")
    {}
};

TEST_F(RemoteControlWelcome, OnlyShowAndStatusWhileTheWelcomeWindowIsOpen)
{
    launch();
    ASSERT_NE(delegate->onboardingWindow(), nullptr);
    const RemoteReply toggle = send(Command::toggle);
    EXPECT_FALSE(toggle.ok);
    EXPECT_EQ(toggle.text, "Cuebrow shows its welcome window: finish it first");
    EXPECT_FALSE(delegate->settings().autoScrollEnabled);
    EXPECT_TRUE(send(Command::show).ok);
    EXPECT_TRUE(send(Command::status).ok);
    fakes.globalInput->presenterBlankPressed();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delegate->settings().autoScrollEnabled);
}

TEST_F(RemoteControlTest, ThePresenterKeysAreHeldOnlyWhileSwitchedOnAndSteerThePrompter)
{
    launch();
    ASSERT_TRUE(scriptShown());
    FakeGlobalInput &input = *fakes.globalInput;
    EXPECT_FALSE(input.hasPresenterKeys()) << "off by default";

    auto *toggle = delegate->configWindow()->findChild<ToggleSwitch *>(
        QStringLiteral("config_presenterRemoteToggle"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_TRUE(input.hasPresenterKeys());
    EXPECT_EQ(config()["presenterRemoteEnabled"], true);

    // Page Down stopped at the top starts; B stops; Page Down further down starts nothing
    // (it goes to the next section, and this script has no headings).
    emit input.presenterNextPressed();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(delegate->autoScroll()->isRunning());
    emit input.presenterBlankPressed();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delegate->autoScroll()->isRunning());
    prompter->performScroll(-100);
    emit input.presenterNextPressed();
    emit input.presenterPreviousPressed();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delegate->autoScroll()->isRunning());

    toggle->click();
    EXPECT_FALSE(input.hasPresenterKeys()) << "let go: the keys are other programs' again";
    EXPECT_EQ(config()["presenterRemoteEnabled"], false);
}
