// Sections, the end of the script, the speaking time and the countdown: the session between a
// real prompter and auto-scroll's controller, on an engine the test steps by hand.
#include "app/ReadingSession.h"

#include "scroll/AutoScrollController.h"
#include "scroll/FakeAutoScroller.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PaceStatus.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ScriptOverlays.h"
#include "ui/prompter/ScriptPanel.h"

#include "support/TempHome.h"
#include "support/Wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString sectionedScript()
{
    QString text;
    for (int s = 1; s <= 4; ++s) {
        text += QStringLiteral("# Chapter %1\n\n").arg(s);
        for (int i = 1; i <= 12; ++i)
            text += QStringLiteral("Sentence %1 of chapter %2, long enough to read aloud.\n\n")
                        .arg(i)
                        .arg(s);
    }
    return text;
}

class ReadingSessionTest : public testing::Test
{
protected:
    ReadingSessionTest()
        : settings(home.path() + QStringLiteral("/config.json"))
    {
        auto owned = std::make_unique<FakeAutoScroller>();
        engine = owned.get();
        prompter = std::make_unique<PrompterWindow>(settings);
        scroll = std::make_unique<AutoScrollController>(settings, std::move(owned));
        // As the app wires them: the prompter takes each step before the session looks at it.
        QObject::connect(scroll.get(), &AutoScrollController::scrollRequested, prompter.get(),
                         &PrompterWindow::performScroll);
        scroll->setPaceSource(prompter->readingPace());
        session = std::make_unique<ReadingSession>(settings, *prompter, *scroll,
                                                   [this] { return nowMs; });
    }

    void show(const QString &text)
    {
        prompter->updateText(text);
        ASSERT_TRUE(testwait::until(
            [&] { return prompter->lastRawContent() == text && !prompter->isPreparingText(); }));
    }

    // Frames at 60 Hz until the glide has arrived; how many it took.
    int glide()
    {
        int frames = 0;
        while (scroll->isGliding() && frames < 1000) {
            engine->step(-AutoScrollController::glideEngineSpeed / 60);
            ++frames;
        }
        return frames;
    }

    double readingLine() const { return prompter->readingPace()->readingLine(); }
    const ScriptSections &sections() const { return prompter->readingPace()->sections(); }

    TempHome home;
    AppSettings settings;
    FakeAutoScroller *engine = nullptr;
    std::unique_ptr<PrompterWindow> prompter;
    std::unique_ptr<AutoScrollController> scroll;
    std::unique_ptr<ReadingSession> session;
    qint64 nowMs = 0;
};

TEST_F(ReadingSessionTest, NextAndPreviousGlideEachHeadingToTheReadingLine)
{
    show(sectionedScript());
    ASSERT_EQ(session->sectionTitles(),
              QStringList({"Chapter 1", "Chapter 2", "Chapter 3", "Chapter 4"}));
    QSignalSpy titles(session.get(), &ReadingSession::currentSectionChanged);

    // From the top, the first heading is already at the reading line or above it.
    for (int expected : {1, 2, 3}) {
        SCOPED_TRACE(expected);
        session->nextSection();
        ASSERT_TRUE(scroll->isGliding());
        ASSERT_TRUE(engine->isRunning()) << "the glide runs on the engine's frames";
        // Over several frames, not at once: a glide, not a cut.
        const double before = prompter->script().scrollPosition();
        engine->step(-AutoScrollController::glideEngineSpeed / 60);
        const double firstFrame = prompter->script().scrollPosition() - before;
        EXPECT_GT(firstFrame, 0);
        EXPECT_GE(glide(), 20);
        EXPECT_NEAR(readingLine(), sections().sections()[size_t(expected)].top, 1e-6);
        EXPECT_EQ(session->currentSectionTitle(), QStringLiteral("Chapter %1").arg(expected + 1));
        EXPECT_FALSE(engine->isRunning()) << "auto-scroll is off: the engine rests after it";
    }
    EXPECT_EQ(titles.count(), 3);
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("Chapter 4"));

    // In the middle of a section, previous goes to its start; at its heading, to the one before.
    prompter->performScroll(-40);
    session->previousSection();
    glide();
    EXPECT_NEAR(readingLine(), sections().sections()[3].top, 1e-6);
    session->previousSection();
    glide();
    EXPECT_NEAR(readingLine(), sections().sections()[2].top, 1e-6);

    // Two presses in a row count from where the first is going, not from where the text is.
    session->previousSection();
    engine->step(-AutoScrollController::glideEngineSpeed / 60);
    session->previousSection();
    glide();
    EXPECT_EQ(session->currentSectionTitle(), QStringLiteral("Chapter 1"));

    // The list of headings jumps to one.
    emit prompter->sectionChosen(3);
    glide();
    EXPECT_NEAR(readingLine(), sections().sections()[3].top, 1e-6);

    session->backToStart();
    glide();
    EXPECT_EQ(prompter->script().scrollPosition(), 0);
}

TEST_F(ReadingSessionTest, AScriptWithoutHeadingsHasNoSectionsToGoTo)
{
    show(QStringLiteral("Just words.\n\nNo heading anywhere, only prose to read.\n"));
    auto *button =
        prompter->findChild<QAbstractButton *>(QStringLiteral("prompter_sectionsButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisibleTo(prompter.get()));
    session->nextSection();
    session->previousSection();
    session->jumpToSection(0);
    EXPECT_FALSE(scroll->isGliding());
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(session->currentSectionTitle(), QString());

    show(sectionedScript());
    EXPECT_TRUE(button->isVisibleTo(prompter.get()));
    auto *menu = prompter->findChild<QMenu *>(QStringLiteral("prompter_sectionsMenu"));
    ASSERT_NE(menu, nullptr);
    button->click();
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions().at(0)->text().endsWith(QStringLiteral("Chapter 1")));
    menu->actions().at(2)->trigger();
    menu->close();
    EXPECT_TRUE(scroll->isGliding());
    glide();
    EXPECT_EQ(session->currentSectionTitle(), QStringLiteral("Chapter 3"));
}

TEST_F(ReadingSessionTest, AtTheEndAutoScrollStopsAndSaysSoUntilBackToTheStart)
{
    show(sectionedScript());
    const auto *note = prompter->findChild<QLabel *>(QStringLiteral("prompter_endNote"));
    ASSERT_NE(note, nullptr);

    session->toggleScroll();
    ASSERT_TRUE(scroll->isRunning());
    nowMs = 65'000;
    // Steps of 50 points until the text can go no further.
    int steps = 0;
    while (scroll->isRunning() && steps < 10'000) {
        engine->step(-50);
        ++steps;
    }
    ASSERT_FALSE(scroll->isRunning()) << "auto-scroll stops by itself";
    EXPECT_FALSE(engine->isRunning()) << "nothing runs at the end";
    EXPECT_FALSE(settings.autoScrollEnabled);
    EXPECT_TRUE(note->isVisibleTo(prompter.get()));
    EXPECT_TRUE(session->hasEnded());
    // The last line has come up to the reading line: past the point where the document's
    // bottom meets the view's.
    const ReadingPace &pace = *prompter->readingPace();
    EXPECT_NEAR(readingLine(), pace.map().lastWordBottom(), 1e-6);
    EXPECT_NEAR(pace.secondsLeft(140), 0, 1e-9);

    // The speaking time holds at the end.
    nowMs = 90'000;
    EXPECT_DOUBLE_EQ(session->elapsedSeconds(), 65);

    // Back to the start: the note goes, the time starts over and so does auto-scroll, once
    // the text is at the top.
    session->backToStart();
    EXPECT_FALSE(note->isVisibleTo(prompter.get()));
    EXPECT_EQ(session->elapsedSeconds(), 0);
    glide();
    EXPECT_EQ(prompter->script().scrollPosition(), 0);
    EXPECT_TRUE(scroll->isRunning());
    nowMs = 92'500;
    EXPECT_DOUBLE_EQ(session->elapsedSeconds(), 2.5);
}

TEST_F(ReadingSessionTest, ANewScriptStartsTheTimeAndTheEndAgain)
{
    show(QStringLiteral("A short script.\n"));
    session->toggleScroll();
    nowMs = 4'000;
    engine->step(-1);
    EXPECT_TRUE(session->hasEnded()) << "one line: it is at the reading line at once";
    EXPECT_DOUBLE_EQ(session->elapsedSeconds(), 4);

    show(sectionedScript());
    EXPECT_FALSE(session->hasEnded());
    EXPECT_EQ(session->elapsedSeconds(), 0);
    // The same text laid out again (a new font size) keeps its time.
    session->toggleScroll();
    nowMs = 6'000;
    settings.fontSize = 20;
    prompter->rerender();
    ASSERT_TRUE(testwait::until([&] { return !prompter->isPreparingText(); }));
    EXPECT_DOUBLE_EQ(session->elapsedSeconds(), 2);
}

TEST_F(ReadingSessionTest, TheCountdownComesBeforeAutoScrollAndAPressCallsItOff)
{
    show(sectionedScript());
    settings.countdownEnabled = true;
    ScriptOverlays &overlays = prompter->script().overlays();
    overlays.setCountdownStepInterval(10);
    const auto *digits = prompter->findChild<QLabel *>(QStringLiteral("prompter_countdown"));
    ASSERT_NE(digits, nullptr);

    session->toggleScroll();
    EXPECT_FALSE(scroll->isRunning());
    EXPECT_TRUE(digits->isVisibleTo(prompter.get()));
    EXPECT_EQ(digits->text(), QStringLiteral("3"));
    // Called off by a second press.
    session->toggleScroll();
    EXPECT_FALSE(digits->isVisibleTo(prompter.get()));
    EXPECT_FALSE(scroll->isRunning());

    QSignalSpy switched(session.get(), &ReadingSession::autoScrollSwitched);
    session->toggleScroll();
    ASSERT_TRUE(testwait::forSignal(switched));
    EXPECT_TRUE(scroll->isRunning());
    EXPECT_FALSE(digits->isVisibleTo(prompter.get()));
    // Switching off needs no countdown.
    session->toggleScroll();
    EXPECT_FALSE(scroll->isRunning());
}

} // namespace
