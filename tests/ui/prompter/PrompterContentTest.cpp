#include "ui/prompter/PrompterContentFixture.h"

#include "scroll/AutoScrollController.h"
#include "scroll/AutoScroller.h"
#include "sources/obsidian/ObsidianSource.h"
#include "ui/prompter/ReadingPace.h"

#include "support/QtPrinters.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QWheelEvent>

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
        EXPECT_NEAR(readingSeconds(stats()), scrollable / engineSpeed, 2.5)
            << stats().toStdString();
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
