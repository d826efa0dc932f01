#include "ui/prompter/ScriptView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// `lines` lines of varied text in a 16-pixel font, so that every row of pixels differs from
// its neighbours somewhere.
QTextDocument *script(int lines, const QString &word = QStringLiteral("Line"))
{
    auto *document = new QTextDocument;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    document->setDefaultFont(font);
    QString text;
    for (int i = 0; i < lines; ++i)
        text += word + QStringLiteral(" %1 — the quick brown fox jumps over the lazy dog\n").arg(i);
    document->setPlainText(text);
    return document;
}

struct ViewFixture
{
    ScriptView view;
    explicit ViewFixture(int lines = 200)
    {
        view.resize(430, 146);
        view.setDocument(script(lines));
        view.show();
    }
    // What the view paints at `position`, at device pixel ratio `dpr`.
    QImage paintedAt(double position, qreal dpr = 1)
    {
        view.setScrollPosition(position);
        QImage image(view.size() * dpr, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        view.render(&image);
        image.setDevicePixelRatio(1);
        return image;
    }
};

// Rows [from, from + count) of `image`.
QImage rows(const QImage &image, int from, int count)
{
    return image.copy(0, from, image.width(), count);
}

// The largest difference of one colour channel between `a` and the per-pixel blend
// (1 − f)·b + f·c.
int blendError(const QImage &a, const QImage &b, const QImage &c, double f)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor pa = a.pixelColor(x, y), pb = b.pixelColor(x, y), pc = c.pixelColor(x, y);
            const auto err = [f](int va, int vb, int vc) {
                return int(std::abs(va - ((1 - f) * vb + f * vc)));
            };
            worst = std::max({worst, err(pa.red(), pb.red(), pc.red()),
                              err(pa.green(), pb.green(), pc.green()),
                              err(pa.blue(), pb.blue(), pc.blue())});
        }
    }
    return worst;
}

bool isBackground(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::black))
                return false;
    return true;
}

} // namespace

TEST(ScriptViewTest, PositionStaysWithinTheDocument)
{
    ViewFixture f;
    const double height = f.view.documentHeight();
    QTextDocument *document = f.view.document();
    EXPECT_DOUBLE_EQ(height, document->documentLayout()->documentSize().height() + 20)
        << "the vertical insets count";
    EXPECT_DOUBLE_EQ(document->textWidth(), 430 - 2 * (15 + 5));
    EXPECT_DOUBLE_EQ(f.view.maximumScrollPosition(), height - 146);

    QSignalSpy moved(&f.view, &ScriptView::scrollPositionChanged);
    f.view.setScrollPosition(-40);
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), 0);
    EXPECT_EQ(moved.count(), 0) << "already at the top";
    f.view.setScrollPosition(40.375);
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), 40.375) << "kept as a double";
    f.view.setScrollPosition(1e9);
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), f.view.maximumScrollPosition());
    ASSERT_EQ(moved.count(), 2);
    EXPECT_DOUBLE_EQ(moved.last().at(0).toDouble(), f.view.maximumScrollPosition());

    ViewFixture shortScript(2);
    EXPECT_DOUBLE_EQ(shortScript.view.maximumScrollPosition(), 0);
    shortScript.view.setScrollPosition(50);
    EXPECT_DOUBLE_EQ(shortScript.view.scrollPosition(), 0) << "a short text never moves";

    // A taller view shows more, so the end comes sooner.
    f.view.resize(430, 246);
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), height - 246);
}

TEST(ScriptViewTest, QuarterPixelStepsChangeThePaintedPixels)
{
    ViewFixture f;
    const QImage at0 = f.paintedAt(0);
    const QImage atQuarter = f.paintedAt(0.25);
    const QImage at1 = f.paintedAt(1);
    EXPECT_NE(at0, atQuarter);
    // Between the two whole-pixel neighbours, a linear blend (±1 for rounding).
    EXPECT_LE(blendError(atQuarter, at0, at1, 0.25), 1);
    EXPECT_LE(blendError(f.paintedAt(0.5), at0, at1, 0.5), 1);
    EXPECT_LE(blendError(f.paintedAt(0.75), at0, at1, 0.75), 1);
    // The top inset and the left inset plus padding are background; the text begins after.
    EXPECT_TRUE(isBackground(at0, {0, 0, 430, 10}));
    EXPECT_TRUE(isBackground(at0, {0, 0, 20, 146}));
    EXPECT_FALSE(isBackground(at0, {20, 10, 40, 20}));
}

TEST(ScriptViewTest, WholePixelPositionsShiftThePictureExactlyAcrossStrips)
{
    ViewFixture f;
    // A whole-pixel step moves the picture by exactly one row, also where the view straddles
    // two strips (rows 512 and 1024).
    for (const double p : {0.0, 300.0, 400.0, 450.0, 511.0, 512.0, 1000.0, 1023.0}) {
        const QImage here = f.paintedAt(p);
        const QImage next = f.paintedAt(p + 1);
        EXPECT_EQ(rows(here, 1, 145), rows(next, 0, 145)) << "at " << p;
    }
    // Jumping far and back gives the same picture as before.
    const QImage before = f.paintedAt(480.5);
    f.paintedAt(f.view.maximumScrollPosition());
    EXPECT_EQ(f.paintedAt(480.5), before);
}

TEST(ScriptViewTest, StepsAreDevicePixelsAtTwiceTheDensity)
{
    ViewFixture f;
    const QImage at0 = f.paintedAt(0, 2);
    ASSERT_EQ(at0.size(), QSize(860, 292));
    const QImage atHalf = f.paintedAt(0.5, 2);
    // Half a point is one device row at 2x.
    EXPECT_EQ(rows(at0, 1, 291), rows(atHalf, 0, 291));
    EXPECT_LE(blendError(f.paintedAt(0.25, 2), at0, atHalf, 0.5), 1);
    const QImage across = f.paintedAt(255.5, 2); // device row 511 of 512
    EXPECT_EQ(rows(across, 1, 291), rows(f.paintedAt(256, 2), 0, 291));
}

TEST(ScriptViewTest, EveryKindOfTargetGetsTheBlendInPlace)
{
    // The backing store's formats take the blend written straight into the image, others the
    // two slices through a painter; either one placed where asked, what lies around kept.
    ViewFixture f;
    const QPoint offset(7, 5);
    const double end = std::floor(f.view.maximumScrollPosition()) - 1;
    for (const qreal dpr : {1.0, 2.0}) {
        const QRect placed(offset * dpr, f.view.size() * dpr);
        const double step = 1 / dpr;
        // Near the end, the rows below the text blend with the background.
        for (const double whole : {10.0, end}) {
            const QImage at = f.paintedAt(whole, dpr), next = f.paintedAt(whole + step, dpr);
            for (const QImage::Format format :
                 {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                  QImage::Format_RGB888}) {
                const auto where = [&] {
                    return testing::Message() << "at " << whole << ", " << dpr << "x, " << format;
                };
                f.view.setScrollPosition(whole + step / 4);
                QImage target((f.view.size() + QSize(20, 12)) * dpr, format);
                target.setDevicePixelRatio(dpr);
                target.fill(Qt::green);
                f.view.render(&target, offset);
                target.setDevicePixelRatio(1);
                const QImage view = target.copy(placed).convertToFormat(QImage::Format_RGB32);
                EXPECT_LE(blendError(view, at, next, 0.25), 1) << where();
                QImage around = target.convertToFormat(QImage::Format_RGB32);
                QPainter(&around).fillRect(placed, Qt::green);
                QImage green(around.size(), QImage::Format_RGB32);
                green.fill(Qt::green);
                EXPECT_EQ(around, green) << where();
            }
        }
    }
}

TEST(ScriptViewTest, ADirectFrameShowsEveryRowWhereTheTextWasOrIs)
{
    // A row left out keeps what the window showed: text that moved out of it would stay.
    using Ink = RowBlend::Ink;
    const Ink none;
    struct Case
    {
        const char *what;
        std::vector<Ink> shown, written;
        std::vector<QRect> areas;
    };
    const std::vector<Case> cases = {
        {"gaps split the runs",
         {none, none, none, none, none, none},
         {none, none, {20, 300}, {22, 280}, none, {25, 200}},
         {QRect(20, 2, 280, 2), QRect(25, 5, 175, 1)}},
        {"a line moving up joins the rows it leaves",
         {none, none, none, {20, 300}, {20, 300}},
         {none, none, {20, 310}, {20, 310}, none},
         {QRect(20, 2, 290, 3)}},
        {"text that is gone is cleared", {{30, 40}, none}, {none, none}, {QRect(30, 0, 10, 1)}},
        {"a run reaching the last row", {none, {5, 6}}, {none, {1, 9}}, {QRect(1, 1, 8, 1)}},
        {"background everywhere", {none, none}, {none, none}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptView::changedAreas(c.shown, c.written), c.areas) << c.what;
}

TEST(ScriptViewTest, ReplacingTheDocumentKeepsThePositionAndRepaints)
{
    ViewFixture f;
    f.view.setScrollPosition(300.5);
    const QImage before = f.paintedAt(300.5);

    QPointer<QTextDocument> old = f.view.document();
    f.view.setDocument(script(200, QStringLiteral("Word")));
    EXPECT_TRUE(old.isNull()) << "the view owned the old document";
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), 300.5);
    EXPECT_NE(f.paintedAt(300.5), before) << "no stale strips";

    // Shorter: as far as the new text allows.
    QSignalSpy moved(&f.view, &ScriptView::scrollPositionChanged);
    f.view.setDocument(script(10));
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), f.view.maximumScrollPosition());
    EXPECT_GT(f.view.scrollPosition(), 0);
    EXPECT_EQ(moved.count(), 1);
}

TEST(ScriptViewTest, EditsInOneGoDoNotLoseThePosition)
{
    ViewFixture f;
    f.view.setScrollPosition(500);
    const QImage before = f.paintedAt(500);
    QTextDocument *document = f.view.document();
    // Clear and refill in place, as an adapter filling the same document would.
    const QString text = document->toPlainText();
    document->clear();
    QTextCursor(document).insertText(text.toUpper());
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), 500);
    EXPECT_NE(f.paintedAt(500), before);

    document->clear();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), 0) << "a text that really is gone clamps";
}

TEST(ScriptViewTest, NarrowerViewWrapsAShortTextAgainAndLeavesALongOneToBeLaidOutElsewhere)
{
    for (const int lines : {60, 200}) {
        SCOPED_TRACE(lines);
        ViewFixture f(lines);
        const bool here = f.view.document()->characterCount() <= ScriptView::relayoutLimit;
        ASSERT_EQ(here, lines == 60);
        const double wide = f.view.documentHeight();
        const QImage before = f.paintedAt(0);
        QSignalSpy outdated(&f.view, &ScriptView::layoutOutdated);
        f.view.resize(250, 146);
        const QImage after = f.paintedAt(0);
        if (here) {
            EXPECT_DOUBLE_EQ(f.view.document()->textWidth(), 250 - 40);
            EXPECT_GT(f.view.documentHeight(), wide);
            EXPECT_NE(rows(after, 0, 146), rows(before, 0, 146).copy(0, 0, 250, 146));
            EXPECT_EQ(outdated.count(), 0);
            continue;
        }
        // The old layout, clipped, until a document laid out at the new width comes; wider, the
        // same with background beside it. Its strips are kept, not rendered for each width.
        EXPECT_DOUBLE_EQ(f.view.document()->textWidth(), 430 - 40);
        EXPECT_DOUBLE_EQ(f.view.documentHeight(), wide);
        EXPECT_EQ(after, before.copy(0, 0, 250, 146));
        EXPECT_EQ(outdated.count(), 1);
        f.view.resize(500, 146);
        const QImage wider = f.paintedAt(0);
        EXPECT_EQ(wider.copy(0, 0, 430, 146), before.copy(0, 0, 430, 146));
        QImage background(70, 146, wider.format());
        background.fill(f.view.backgroundColor());
        EXPECT_EQ(wider.copy(430, 0, 70, 146), background);
        EXPECT_EQ(outdated.count(), 2);
        f.view.resize(250, 146);

        // One laid out at another width still is not laid out again here; one at the view's is
        // what was asked for.
        QTextDocument *stale = script(lines);
        ScriptView::prepareDocument(*stale, 430 - 40);
        f.view.setDocument(stale);
        EXPECT_DOUBLE_EQ(stale->textWidth(), 430 - 40);
        EXPECT_EQ(outdated.count(), 4);
        QTextDocument *fresh = script(lines);
        ScriptView::prepareDocument(*fresh, 250 - 40);
        f.view.setDocument(fresh);
        EXPECT_GT(f.view.documentHeight(), wide);
        EXPECT_EQ(outdated.count(), 4);
    }
}

TEST(ScriptViewTest, LongScriptsHoldOnlyTheStripsNearTheView)
{
    ViewFixture f(5000);
    ASSERT_GT(f.view.documentHeight(), 100 * StripCache::stripRows);
    for (double p = 0; p < f.view.maximumScrollPosition(); p += 2777.25) {
        f.paintedAt(p);
        EXPECT_LE(f.view.cachedStripCount(), 3) << "at " << p;
    }
    // While the loop is idle, the strip the text scrolls into is rendered ahead.
    f.paintedAt(400);
    const int painted = f.view.cachedStripCount();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.view.cachedStripCount(), painted + 1);
}

TEST(ScriptViewTest, PlainWheelScrollsAndControlWheelIsLeftToTheWindow)
{
    ViewFixture f;
    f.view.setScrollPosition(200);
    QSignalSpy user(&f.view, &ScriptView::userScrolled);
    const auto wheel = [&](QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), f.view.mapToGlobal(QPointF(10, 10)), pixels, angle,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&f.view, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(wheel({0, 30}, {0, 0}, Qt::NoModifier));
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), 170) << "toward the beginning";
    EXPECT_TRUE(wheel({}, {0, -120}, Qt::NoModifier));
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(),
                     170 + QApplication::wheelScrollLines() * ScriptView::wheelLineStep);
    EXPECT_EQ(user.count(), 2);

    const double position = f.view.scrollPosition();
    EXPECT_FALSE(wheel({0, 30}, {0, 120}, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(f.view.scrollPosition(), position);
}

TEST(ScriptViewTest, StripsRenderedAheadAreTakenOnlyForTheViewsGeometry)
{
    ViewFixture f;
    const QImage expected = f.paintedAt(600);
    const auto isRed = [](const QImage &image) { return image.pixelColor(5, 5) == Qt::red; };
    using Geometry = StripCache::Geometry;
    const struct
    {
        const char *what;
        void (*change)(Geometry &);
        bool taken;
    } cases[] = {
        {"the view's", [](Geometry &) {}, true},
        {"another width", [](Geometry &g) { g.width += 1; }, false},
        {"another ratio", [](Geometry &g) { g.devicePixelRatio = 2; }, false},
        {"another background", [](Geometry &g) { g.background = Qt::darkGray; }, false},
        {"another text colour", [](Geometry &g) { g.textColor = Qt::yellow; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Geometry geometry = f.view.stripGeometry();
        c.change(geometry);
        QTextDocument *document = script(200);
        ScriptView::prepareDocument(*document, f.view.textWidth());
        const double height =
            document->documentLayout()->documentSize().height() + 2 * ScriptView::verticalInset;
        const auto [first, last] = StripCache::stripsAround(600, f.view.height(), height, 1);
        ASSERT_LE(first, 600 / StripCache::stripRows);
        ASSERT_GE(last, (600 + 146) / StripCache::stripRows);
        // Marked strips show whether the view took them or rendered its own.
        StripCache::Strips marked{geometry, {}};
        for (int index = first; index <= last; ++index) {
            QImage image(f.view.width(), StripCache::stripRows, QImage::Format_RGB32);
            image.fill(Qt::red);
            marked.images.emplace(index, image);
        }
        f.view.setDocument(document, std::move(marked));
        EXPECT_EQ(isRed(f.paintedAt(600)), c.taken);
    }

    // Rendered by another thread, they are what the view would have rendered itself.
    QTextDocument *document = script(200);
    ScriptView::prepareDocument(*document, f.view.textWidth());
    document->documentLayout()->documentSize(); // laid out here, drawn there
    StripCache::Strips strips{f.view.stripGeometry(), {}};
    std::unique_ptr<QThread> renderer(QThread::create([&] {
        for (int index = 0; index < 4; ++index)
            strips.images.emplace(index,
                                  ScriptView::renderStrip(*document, index, strips.geometry));
    }));
    renderer->start();
    renderer->wait();
    f.view.setDocument(document, std::move(strips));
    EXPECT_EQ(f.paintedAt(600), expected);
}
