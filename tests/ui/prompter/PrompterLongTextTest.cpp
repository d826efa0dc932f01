#include "ui/prompter/PrompterContentFixture.h"

#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

TEST_F(PrompterContentTest, LargeScriptIsPreparedWhileTheWindowAnswers)
{
    show(longScript(80));
    window->performScroll(-200);
    const QString large = longScript(30000);
    window->updateText(large);

    // The event loop keeps turning while the script is prepared elsewhere: a timer fires, and
    // Ctrl + wheel still moves the text on screen.
    bool timerFired = false;
    bool preparingWhenFired = false;
    QTimer::singleShot(0, window.get(), [&] {
        timerFired = true;
        preparingWhenFired = window->isPreparingText();
    });
    QSignalSpy rendered(window.get(), &PrompterWindow::textRendered);
    ASSERT_TRUE(testwait::until([&] { return timerFired; }));
    EXPECT_TRUE(preparingWhenFired);
    EXPECT_EQ(rendered.size(), 0);
    const QPointF at(100, 100);
    QWheelEvent notchUp(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &notchUp);
    EXPECT_EQ(view().scrollPosition(), 120);

    // It arrives laid out to its end: nothing is left for the main thread to do.
    ASSERT_TRUE(testwait::forSignal(rendered));
    EXPECT_EQ(window->lastRawContent(), large);
    const QTextBlock last = view().document()->lastBlock();
    ASSERT_TRUE(last.layout());
    EXPECT_GT(last.layout()->lineCount(), 0);
    EXPECT_EQ(view().scrollPosition(), 120);
    EXPECT_EQ(stats().section(QLatin1Char(' '), 0, 0), "240000");
}

TEST_F(PrompterContentTest, ALongTextShowsItsStartFirstThenTheWholeInPlace)
{
    const QString large = longScript(30000);
    QSignalSpy rendered(window.get(), &PrompterWindow::textRendered);
    window->updateText(large);
    ASSERT_TRUE(testwait::until([&] { return window->lastRawContent() == large; }));
    ASSERT_EQ(rendered.size(), 0) << "a preview first";
    EXPECT_TRUE(window->isPreparingText()) << "the whole text is still to come";
    EXPECT_LT(view().document()->blockCount(), 30000);
    const QString previewStats = stats();
    EXPECT_EQ(previewStats.section(QLatin1Char(' '), 0, 0), "240000");

    window->performScroll(-250.5);
    const QImage before = view().grab().toImage();
    ASSERT_TRUE(testwait::forSignal(rendered));
    EXPECT_FALSE(window->isPreparingText());
    EXPECT_EQ(view().document()->blockCount(), 30000);
    EXPECT_EQ(view().scrollPosition(), 250.5);
    EXPECT_EQ(view().grab().toImage(), before) << "the text in view did not move";

    // The preview's reading time was the whole text's, give or take.
    const int whole = readingSeconds(stats());
    ASSERT_GT(whole, 600);
    EXPECT_NEAR(readingSeconds(previewStats), whole, whole * 0.2) << previewStats.toStdString();
}

TEST_F(PrompterContentTest, ANewWidthLaysALongTextOutBesideTheMainThread)
{
    // Shown: a hidden widget hears of its new size only when shown.
    window->show();
    const QString large = longScript(3000);
    show(large);
    window->performScroll(-400);
    const Reading reading = readingPlace();
    // Read only while it is on screen: once replaced, it is deleted on the preparing thread.
    const QTextDocument *old = view().document();
    const double oldWidth = old->textWidth();
    settings.width = 400;
    window->updateFrame();
    ASSERT_LT(view().textWidth(), oldWidth);
    EXPECT_EQ(old->textWidth(), oldWidth) << "laid out again on the main thread";

    ASSERT_TRUE(testwait::until([&] {
        return view().document()->textWidth() == view().textWidth() && !window->isPreparingText();
    }));
    EXPECT_EQ(window->lastRawContent(), large);
    EXPECT_EQ(view().document()->blockCount(), 3000);
    EXPECT_EQ(view().document()->textWidth(), view().textWidth());
    // The reader's line is still at the top: the same paragraph, the same part of it.
    EXPECT_EQ(readingPlace(), reading);
}

// Deep in a long script, a new width or font shows the paragraphs around the reader wrapped as
// they will be long before the whole text is laid out again, with the reader's line where it
// was. Widths changed in a burst end at the newest, and the text shown never keeps an older one.
TEST_F(PrompterContentTest, ANewWidthOrFontRewrapsTheTextInViewFirstAndTheNewestWins)
{
    window->show();
    // Lines long enough to wrap, so that each width breaks them differently.
    QStringList lines;
    constexpr int count = 12000;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1 of the talk, with **bold** words and a few more of them "
                                "to wrap at the prompter's width.")
                     .arg(i);
    const QString large = lines.join(QLatin1Char('\n'));
    show(large);
    window->performScroll(-view().maximumScrollPosition() / 2);
    const Reading reading = readingPlace();
    ASSERT_GT(reading.first, count / 4);

    // Whether the text's first characters are in the base font of the size set.
    const auto fontShown = [&] {
        const QFont shown = view().document()->firstBlock().begin().fragment().charFormat().font();
        return shown.pointSizeF() ==
               Fonts::font(
                   FontDescriptor::system(settings.fontSize, FontDescriptor::Weight::Medium))
                   .pointSizeF();
    };
    ASSERT_TRUE(fontShown());
    const double firstSetting = settings.fontSize;
    const struct
    {
        const char *name;
        std::vector<int> widths;
        double fontLarger;
    } cases[] = {
        {"one step", {400}, 0},
        {"a step during a step", {380, 430, 410}, 0},
        {"a larger font", {}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const int width : c.widths) {
            settings.width = width;
            window->updateFrame();
        }
        if (c.fontLarger != 0) {
            settings.fontSize = firstSetting + c.fontLarger;
            window->rerender();
        }
        // The first text at the new width or font is the part around the reader.
        ASSERT_TRUE(testwait::until(
            [&] { return view().document()->textWidth() == view().textWidth() && fontShown(); }));
        int compared = 0;
        EXPECT_TRUE(wrapsAsTheWholeText(large, &compared));
        EXPECT_GT(compared, 3);
        EXPECT_EQ(readingPlace(), reading);
        EXPECT_EQ(window->lastRawContent(), large);

        ASSERT_TRUE(testwait::until([&] { return !window->isPreparingText(); }));
        EXPECT_EQ(view().document()->blockCount(), count);
        EXPECT_TRUE(wrapsAsTheWholeText(large));
        EXPECT_EQ(readingPlace(), reading);
    }
}

TEST_F(PrompterContentTest, ClosingWhilePreparingALargeScriptGivesItUp)
{
    QSignalSpy rendered(window.get(), &PrompterWindow::textRendered);
    window->updateText(longScript(40000));
    ASSERT_TRUE(testwait::until([&] { return window->isPreparingText(); }));
    // Closed while the preparing thread is at work; how far it has got does not matter.
    window.reset();
    // The preparing thread is joined by now: whatever it posted is queued already, and is
    // delivered here. Nothing arrives for the window that is gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(rendered.size(), 0);
}
