#include "ui/prompter/ReadingPace.h"

#include "platform/fake/FakeDisplayLink.h"
#include "scroll/AutoScrollController.h"
#include "scroll/AutoScroller.h"
#include "settings/AppSettings.h"
#include "ui/prompter/ScriptShapes.h"
#include "ui/prompter/ScriptView.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The reading line of a script that can move past its end, as the map's coordinates count it.
struct MovingScript final : PaceSource
{
    explicit MovingScript(const PaceMap &map)
        : map(map)
        , y(map.firstWordTop())
    {}
    double pointsPerSecond(double wordsPerMinute) const override
    {
        return map.pointsPerSecond(y, wordsPerMinute);
    }
    double secondsLeft(double wordsPerMinute) const override
    {
        return map.secondsLeft(y, wordsPerMinute);
    }
    const PaceMap &map;
    double y;
};

// Seconds of frames at 20 Hz of a fake clock until the display-link engine, run by the
// controller at `wordsPerMinute`, has taken the reading line from the first word to the last.
double secondsToRead(const PaceMap &map, int wordsPerMinute)
{
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("config.json")));
    settings.autoScrollEnabled = true;
    settings.paceInWordsPerMinute = true;
    settings.wordsPerMinute = wordsPerMinute;
    FakeDisplayLinkFactory links;
    AutoScrollController controller(settings, AutoScroller::create(60));
    FakeDisplayLink *link = links.lastLink();
    MovingScript script(map);
    controller.setPaceSource(&script);
    QObject::connect(&controller, &AutoScrollController::scrollRequested, &controller,
                     [&script](double deltaY) { script.y -= deltaY; });

    constexpr std::uint64_t frame = 50'000'000;
    std::uint64_t now = 0;
    while (script.y < map.lastWordBottom() && now < std::uint64_t(24) * 3600 * 1'000'000'000) {
        now += frame;
        link->fire(now);
        // The engine hands each step to the main thread; the speed follows it there.
        QCoreApplication::sendPostedEvents();
    }
    controller.setPaceSource(nullptr);
    return double(now) / 1e9;
}

TEST(ReadingPace, AutoScrollTakesAnyShapeWidthAndFontAtThePace)
{
    for (const ScriptShapes::Shape &shape : ScriptShapes::shapes()) {
        for (const double width : {380.0, 600.0, 1000.0}) {
            for (const double font : {16.0, 30.0}) {
                SCOPED_TRACE(testing::Message()
                             << shape.name << ", " << width << " wide, " << font << " pt");
                const auto document = ScriptShapes::laidOut(shape.markdown, font, width - 40);
                const PaceMap map = PaceMap::fromDocument(*document, ScriptView::verticalInset);
                const double expected = map.totalWords() / 140.0 * 60;
                EXPECT_NEAR(secondsToRead(map, 140), expected, expected * 0.03);
            }
        }
    }
}

TEST(ReadingPace, FollowsTheViewsDocumentAndKeepsThePaceInWordsAtAnyWidth)
{
    ScriptView view;
    view.resize(600, 300);
    view.show();
    ReadingPace pace(view);
    EXPECT_EQ(pace.pointsPerSecond(140), 0);
    EXPECT_EQ(pace.secondsLeft(140), 0);

    QSignalSpy changed(&pace, &ReadingPace::changed);
    auto document = ScriptShapes::laidOut(ScriptShapes::shapes()[0].markdown.left(3000), 16, 560);
    const int words = PaceMap::fromDocument(*document, 0).totalWords();
    ASSERT_LE(document->characterCount(), ScriptView::relayoutLimit);
    view.setDocument(document.release());
    pace.refresh();
    ASSERT_EQ(changed.count(), 1);
    ASSERT_EQ(pace.map().totalWords(), words);
    pace.refresh();
    EXPECT_EQ(changed.count(), 1) << "nothing changed";

    // The reading line a couple of lines below the top, moving with the text.
    const double offset = pace.readingLineOffset();
    EXPECT_NEAR(offset, ScriptView::verticalInset + 2 * pace.map().lineHeight(), 1e-9);
    view.setScrollPosition(100);
    EXPECT_DOUBLE_EQ(pace.readingLine(), 100 + offset);
    EXPECT_NEAR(pace.secondsLeft(140), pace.map().secondsLeft(100 + offset, 140), 1e-9);
    // At the top, the lines above the reading line are still to be read.
    view.setScrollPosition(0);
    EXPECT_NEAR(pace.secondsLeft(140), words / 140.0 * 60, 1e-9);
    const double wideSpeed = pace.pointsPerSecond(140);

    // Narrower, the script is laid out again here: more lines, the same words, so the same
    // time at the pace, and a faster scroll over the taller text.
    view.resize(300, 300);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(pace.map().totalWords(), words);
    EXPECT_NEAR(pace.secondsLeft(140), words / 140.0 * 60, 1e-9);
    EXPECT_GT(pace.pointsPerSecond(140), wideSpeed * 1.5);

    // A short view keeps the line within its top third.
    view.resize(300, 30);
    EXPECT_DOUBLE_EQ(pace.readingLineOffset(), 10);
}

} // namespace
