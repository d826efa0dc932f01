#include "ui/prompter/ScriptPanel.h"

#include "sources/ScriptWords.h"
#include "ui/controls/ThemedScroller.h"
#include "ui/prompter/PrompterFollowView.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ScriptFeed.h"
#include "ui/prompter/ScriptOverlays.h"
#include "ui/prompter/ScriptView.h"

#include <QTextDocument>
#include <QWidget>

ScriptPanel::ScriptPanel(AppSettings &settings, QWidget &window, const QColor &textColor)
    : QObject(&window)
    , m_view(new ScriptView(&window))
{
    m_view->setDefaultTextColor(textColor);
    m_pace = new ReadingPace(*m_view, this);
    m_scroller = new ThemedScroller(m_view);
    m_scroller->setOverlayStyle(true);
    m_overlays = new ScriptOverlays(*m_view, *m_pace);
    m_view->overlayShowing = [scroller = m_scroller, overlays = m_overlays] {
        return scroller->visibility() > 0 || overlays->anyShowing();
    };
    m_feed = new ScriptFeed(settings, *m_view, *m_pace, textColor, this);
    m_followView = std::make_unique<PrompterFollowView>(*m_view, *m_pace);
    connect(m_view, &ScriptView::scrollPositionChanged, this, &ScriptPanel::updateScroller);
    connect(m_view, &ScriptView::scrollPositionChanged, this, &ScriptPanel::scrollPositionChanged);
    connect(m_view, &ScriptView::scrollRangeChanged, this, &ScriptPanel::updateScroller);
    connect(m_view, &ScriptView::userScrolled, m_scroller, &ThemedScroller::flash);
    connect(m_view, &ScriptView::userScrolled, this, &ScriptPanel::userScrolled);
    // The end moves with the layout, the reading line and the view's height.
    connect(m_pace, &ReadingPace::changed, this, &ScriptPanel::updateScrollEnd);
    connect(m_view, &ScriptView::scrollRangeChanged, this, &ScriptPanel::updateScrollEnd);
    connect(m_feed, &ScriptFeed::shown, this, &ScriptPanel::updateScrollEnd);
}

ScriptPanel::~ScriptPanel() = default;

const FollowView &ScriptPanel::followView() const
{
    return *m_followView;
}

QString ScriptPanel::plainText() const
{
    const QTextDocument *document = m_view->document();
    // The hints a source shows while it has no script are not read aloud.
    if (!document || !m_feed->isComplete() || ScriptWords::isHint(m_feed->lastRawContent()))
        return QString();
    return document->toPlainText();
}

void ScriptPanel::setGeometry(const QRect &geometry)
{
    m_view->setGeometry(geometry);
    m_scroller->setGeometry(m_view->width() - ThemedScroller::defaultWidth, 0,
                            ThemedScroller::defaultWidth, geometry.height());
    updateScroller();
}

double ScriptPanel::scrollPosition() const
{
    return m_view->scrollPosition();
}

double ScriptPanel::scrollLimit() const
{
    return m_view->scrollLimit();
}

void ScriptPanel::scrollBy(double deltaY)
{
    m_view->setScrollPosition(m_view->scrollPosition() - deltaY);
}

void ScriptPanel::scrollTo(double position)
{
    m_view->setScrollPosition(position);
}

bool ScriptPanel::isAtScriptEnd() const
{
    if (!m_feed->isComplete() || m_feed->showsPlaceholder() || m_pace->map().isEmpty())
        return false;
    return m_view->scrollPosition() >= m_view->scrollLimit() - 0.01;
}

void ScriptPanel::updateScroller()
{
    // The document's height, as written: past the document's bottom at the view's bottom (on
    // toward the end of the script) the indicator stays at its end. A preview stands for the
    // whole text's estimate.
    m_scroller->setScrollState(m_view->scrollPosition(), m_feed ? m_feed->scrollableHeight() : 0,
                               m_view->height());
}

void ScriptPanel::updateScrollEnd()
{
    if (!m_feed)
        return;
    m_view->setScrollEnd(m_feed->isComplete() && !m_feed->showsPlaceholder() ? m_pace->endPosition()
                                                                             : 0.0);
}
