#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ReadingPace.h"

#include "scroll/AutoScrollController.h"
#include "scroll/AutoScroller.h"
#include "settings/AppSettings.h"
#include "sources/obsidian/ObsidianSource.h"
#include "ui/Fonts.h"
#include "ui/prompter/ScriptAnchor.h"
#include "ui/prompter/ScriptPreparer.h"
#include "ui/prompter/ScriptView.h"

#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString longScript(int lines)
{
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("Line %1 of the talk, with **bold** words.").arg(i);
    return text.join(QLatin1Char('\n'));
}

class PrompterContentTest : public testing::Test
{
protected:
    PrompterContentTest()
    {
        settings.width = 450;
        settings.height = 256;
        window = std::make_unique<PrompterWindow>(settings);
        window->updateFrame();
    }

    void show(const QString &text)
    {
        QSignalSpy rendered(window.get(), &PrompterWindow::textRendered);
        window->updateText(text);
        ASSERT_TRUE(testwait::forSignal(rendered));
    }

    ScriptView &view() const { return *window->findChild<ScriptView *>(); }
    QString stats() const
    {
        return window->findChild<QLabel *>(QStringLiteral("prompter_statsLabel"))->text();
    }
    QColor statsColour() const
    {
        return window->findChild<QLabel *>(QStringLiteral("prompter_statsLabel"))
            ->palette()
            .color(QPalette::WindowText);
    }

    // The paragraph at the view's top and how far into it, in tenths of its height.
    using Reading = std::pair<int, int>;
    Reading readingPlace() const
    {
        const std::optional<ScriptAnchor> at = ScriptAnchor::at(
            *view().document(), view().scrollPosition() - ScriptView::verticalInset);
        return at ? Reading{at->paragraph, int(std::lround(at->fraction * 10))} : Reading{-1, 0};
    }

    // Whether every paragraph in view breaks its lines where the whole text laid out at the
    // view's width and font breaks them; the number of paragraphs compared in `count`.
    testing::AssertionResult wrapsAsTheWholeText(const QString &text, int *count = nullptr) const
    {
        const QTextDocument &shown = *view().document();
        if (shown.textWidth() != view().textWidth())
            return testing::AssertionFailure()
                   << "laid out at " << shown.textWidth() << ", not at " << view().textWidth();
        ScriptPreparer::Request request;
        request.content = text;
        request.fontSize = settings.fontSize;
        request.textColor = PrompterWindow::scriptColor;
        request.textWidth = view().textWidth();
        request.logicalDpi = Fonts::logicalDpi();
        const std::unique_ptr<QTextDocument> whole =
            std::move(ScriptPreparer::build(request)->document);
        const double top = view().scrollPosition() - ScriptView::verticalInset;
        const int first = ScriptAnchor::at(shown, top)->paragraph;
        const int last = ScriptAnchor::at(shown, top + view().height())->paragraph;
        for (int paragraph = first; paragraph <= last; ++paragraph) {
            const QTextBlock a =
                shown.findBlockByNumber(paragraph - ScriptAnchor::firstParagraph(shown));
            const QTextBlock b = whole->findBlockByNumber(paragraph);
            if (a.text() != b.text())
                return testing::AssertionFailure() << "paragraph " << paragraph << " differs";
            const auto breaks = [](const QTextBlock &block) {
                std::vector<int> starts;
                for (int i = 0; i < block.layout()->lineCount(); ++i)
                    starts.push_back(block.layout()->lineAt(i).textStart());
                return starts;
            };
            if (breaks(a) != breaks(b))
                return testing::AssertionFailure()
                       << "paragraph " << paragraph << " breaks its lines elsewhere";
        }
        if (count)
            *count = last - first + 1;
        return testing::AssertionSuccess();
    }

    QTemporaryDir dir;
    AppSettings settings{dir.filePath(QStringLiteral("config.json"))};
    std::unique_ptr<PrompterWindow> window;
};

} // namespace

TEST_F(PrompterContentTest, TextsArriveOnALaterTurnInOrderAndTheNewestWins)
{
    // Each text is a different length, so its number can be read back from what is shown.
    QStringList shown;
    QObject::connect(window.get(), &PrompterWindow::textRendered, window.get(),
                     [&] { shown << window->lastRawContent(); });
    QStringList sent;
    // Every document put on screen, previews too: (text index, whole). Looked at after the
    // window has handled each result.
    // A document is told apart from the one before by what it shows, not by its address: old
    // documents are deleted on the preparing thread, where a QPointer to them is not safe to read
    // and a new one may take the same address.
    std::vector<std::pair<int, bool>> documents;
    QObject::connect(window->findChild<ScriptPreparer *>(), &ScriptPreparer::prepared, window.get(),
                     [&] {
                         const int index = static_cast<int>(sent.indexOf(window->lastRawContent()));
                         const std::pair<int, bool> shown(index, view().document()->blockCount() ==
                                                                     (index + 1) * 400);
                         if (documents.empty() || documents.back() != shown)
                             documents.push_back(shown);
                     });
    for (int i = 1; i <= 12; ++i) {
        sent << longScript(i * 400);
        window->updateText(sent.back());
    }
    EXPECT_EQ(window->lastRawContent(), "");
    ASSERT_TRUE(testwait::until([&] { return !shown.isEmpty() && shown.back() == sent.back(); }));
    QCoreApplication::processEvents();
    int previous = -1;
    for (const QString &text : shown) {
        const int index = static_cast<int>(sent.indexOf(text));
        EXPECT_GT(index, previous) << "a text was shown after a newer one, or twice";
        previous = index;
    }
    EXPECT_EQ(previous, sent.size() - 1);
    ASSERT_FALSE(documents.empty());
    for (size_t i = 1; i < documents.size(); ++i) {
        EXPECT_LT(documents[i - 1], documents[i])
            << "text " << documents[i].first << (documents[i].second ? " whole" : " preview")
            << " after text " << documents[i - 1].first
            << (documents[i - 1].second ? " whole" : " preview");
    }
    EXPECT_EQ(documents.back(), std::make_pair(int(sent.size()) - 1, true));
    EXPECT_FALSE(window->isPreparingText());
    EXPECT_EQ(view().document()->blockCount(), 12 * 400);
}

TEST_F(PrompterContentTest, PlaceholderIsTheCentredPasteHint)
{
    show(QStringLiteral("PLACEHOLDER"));
    const QTextDocument *document = view().document();
    EXPECT_EQ(document->toPlainText(), "Ctrl+V\nto paste");
    const QTextBlock first = document->firstBlock();
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const double top = (view().height() - 60) * 0.5;
    EXPECT_DOUBLE_EQ(first.blockFormat().topMargin(), top);
    // The push-down really takes effect: Qt alone would drop a first paragraph's top margin.
    EXPECT_GT(view().documentHeight(), top + 2 * ScriptView::verticalInset + 28);
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(stats(), "0 words • ~5s") << "the sentinel is no word of a script";
}

TEST_F(PrompterContentTest, EmptyTextAndRerender)
{
    QSignalSpy rendered(window.get(), &PrompterWindow::textRendered);
    window->rerender(); // nothing has arrived yet
    EXPECT_EQ(rendered.size(), 0);

    show(QString());
    EXPECT_EQ(view().document()->toPlainText(), "");
    EXPECT_EQ(stats(), "0 words • ~5s");

    // The note app's waiting hint is shown as it is, and is no script either.
    show(QString::fromUtf8(ObsidianSource::placeholderText));
    EXPECT_TRUE(view().document()->toPlainText().startsWith("Waiting for content"));
    EXPECT_TRUE(stats().startsWith("0 words •")) << stats().toStdString();
    show(QStringLiteral("Hello"));
    EXPECT_TRUE(stats().startsWith("1 word •")) << stats().toStdString();

    show(QStringLiteral("**Hello** world"));
    settings.fontSize = 30;
    const double before = view().documentHeight();
    QSignalSpy again(window.get(), &PrompterWindow::textRendered);
    window->rerender();
    ASSERT_TRUE(testwait::forSignal(again));
    EXPECT_GT(view().documentHeight(), before);
    EXPECT_EQ(view().document()->toPlainText(), "Hello world");
}

TEST_F(PrompterContentTest, OnlyWhatChangesTheDocumentIsPreparedAgain)
{
    show(QStringLiteral("**Hello** world"));
    const auto *preparer = window->findChild<ScriptPreparer *>();
    const quint64 shown = preparer->latestGeneration();
    settings.scrollRate = ScrollRate::fast;
    window->rerender();
    settings.height = 300;
    window->updateFrame();
    window->rerender();
    window->updateText(QStringLiteral("**Hello** world"));
    QCoreApplication::processEvents();
    EXPECT_EQ(preparer->latestGeneration(), shown) << "nothing new to show";

    // A new size lays the same text out again, with its count.
    settings.fontSize = 30;
    QSignalSpy rendered(window.get(), &PrompterWindow::textRendered);
    window->rerender();
    EXPECT_EQ(preparer->latestGeneration(), shown + 1);
    ASSERT_TRUE(testwait::forSignal(rendered));
    EXPECT_TRUE(stats().startsWith("2 words")) << stats().toStdString();
    show(QStringLiteral("one two three"));
    EXPECT_TRUE(stats().startsWith("3 words")) << stats().toStdString();

    // The paste hint is centred in the view: a new height moves it.
    show(QStringLiteral("PLACEHOLDER"));
    const quint64 hint = preparer->latestGeneration();
    settings.height = 400;
    window->updateFrame();
    window->rerender();
    EXPECT_EQ(preparer->latestGeneration(), hint + 1);
}

TEST_F(PrompterContentTest, StatisticsFollowTheScrollableHeightAndRate)
{
    show(longScript(80));
    const double scrollable = view().maximumScrollPosition();
    ASSERT_GT(scrollable, 0);
    const QString medium = stats();
    EXPECT_TRUE(medium.startsWith("640 words • ~")) << medium.toStdString();
    EXPECT_EQ(statsColour(), QColor(255, 214, 10));

    settings.scrollRate = ScrollRate::slow;
    window->updateStats();
    EXPECT_EQ(statsColour(), QColor(48, 209, 88));
    EXPECT_NE(stats(), medium);
}

TEST_F(PrompterContentTest, ReadingTimeIsAtTheSpeedAutoScrollRunsAt)
{
    show(longScript(80));
    const double scrollable = view().maximumScrollPosition();
    ASSERT_GT(scrollable, 500);
    const auto seconds = [](const QString &label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("~(?:(\\d+)m)?(?:(\\d+)s)?$")).match(label);
        return m.captured(1).toInt() * 60 + m.captured(2).toInt();
    };
    const struct
    {
        double scrollSpeed;
        double lastNonZero;
        ScrollRate rate;
        double runningSpeed; // what switching auto-scroll on would run at
    } cases[] = {
        {2, 2, ScrollRate::medium, 2},     {4, 4, ScrollRate::medium, 4},
        {1.5, 1.5, ScrollRate::fast, 1.5}, {5, 5, ScrollRate::slow, 5},
        {0, 3, ScrollRate::medium, 3}, // switching on restores the last speed
        {0, 0, ScrollRate::medium, 2}, // or 2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scrollSpeed);
        settings.scrollSpeed = c.scrollSpeed;
        settings.lastNonZeroScrollSpeed = c.lastNonZero;
        settings.scrollRate = c.rate;
        window->updateStats();
        const double engineSpeed = AutoScrollController::pointsPerSecond(c.runningSpeed, c.rate);
        EXPECT_NEAR(seconds(stats()), scrollable / engineSpeed, 2.5) << stats().toStdString();
    }
}

TEST_F(PrompterContentTest, PerformScrollStaysWithinTheDocument)
{
    show(longScript(80));
    // Past the document's bottom at the view's bottom: up to the last line at the reading line.
    const double end = view().scrollLimit();
    ASSERT_GT(end, view().maximumScrollPosition() + 100);
    const ReadingPace &pace = *window->readingPace();
    EXPECT_DOUBLE_EQ(end, pace.map().lastWordBottom() - pace.readingLineOffset());

    window->performScroll(40);
    EXPECT_EQ(view().scrollPosition(), 0);
    window->performScroll(-40);
    EXPECT_EQ(view().scrollPosition(), 40);
    window->performScroll(-1e9);
    EXPECT_EQ(view().scrollPosition(), end);
    window->performScroll(12.25);
    EXPECT_DOUBLE_EQ(view().scrollPosition(), end - 12.25);

    show(QStringLiteral("short"));
    EXPECT_EQ(view().scrollPosition(), 0);
    window->performScroll(-40);
    EXPECT_EQ(view().scrollPosition(), 0);
}

TEST_F(PrompterContentTest, NewTextKeepsTheScrollPosition)
{
    show(longScript(80));
    window->performScroll(-300);
    show(longScript(81));
    EXPECT_EQ(view().scrollPosition(), 300);
}

TEST_F(PrompterContentTest, ControlWheelScrollsByPixelsOrByEightyPointsANotch)
{
    show(longScript(80));
    window->performScroll(-500);
    const QPointF at(100, 100);
    QWheelEvent notchUp(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &notchUp);
    EXPECT_EQ(view().scrollPosition(), 420);

    QWheelEvent precise(at, window->mapToGlobal(at), QPoint(0, -7), QPoint(0, -21), Qt::NoButton,
                        Qt::ControlModifier, Qt::ScrollUpdate, false);
    QCoreApplication::sendEvent(window.get(), &precise);
    EXPECT_EQ(view().scrollPosition(), 427);
}

TEST_F(PrompterContentTest, RunningEngineMovesTheText)
{
    // The system's engine, its steps reaching the window as the app connects them (and, under
    // ThreadSanitizer, the display link's thread beside the window's preparation).
    show(longScript(80));
    settings.scrollSpeed = 5;
    settings.scrollRate = ScrollRate::fast;
    AutoScrollController autoScroll(settings, AutoScroller::create(0.0));
    QObject::connect(&autoScroll, &AutoScrollController::scrollRequested, window.get(),
                     &PrompterWindow::performScroll);
    autoScroll.toggle();
    EXPECT_TRUE(testwait::until([&] { return view().scrollPosition() > 1; }));
    autoScroll.toggle();
}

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
    const auto seconds = [](const QString &label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("~(?:(\\d+)m)?(?:(\\d+)s)?$")).match(label);
        return m.captured(1).toInt() * 60 + m.captured(2).toInt();
    };
    const int whole = seconds(stats());
    ASSERT_GT(whole, 600);
    EXPECT_NEAR(seconds(previewStats), whole, whole * 0.2) << previewStats.toStdString();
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
    // Some way into the work; how far does not matter (a slow machine closes it earlier).
    QTest::qWait(300);
    window.reset();
    // The preparing thread is joined by now: whatever it posted is queued already, and is
    // delivered here. Nothing arrives for the window that is gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(rendered.size(), 0);
}
