#include "ui/prompter/PrompterWindow.h"

#include "platform/WindowEffects.h"
#include "scroll/AutoScrollController.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PrompterControls.h"
#include "ui/prompter/PrompterShape.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ReadingStatistics.h"
#include "ui/prompter/ScriptFeed.h"
#include "ui/prompter/ScriptOverlays.h"
#include "ui/prompter/ScriptPanel.h"
#include "ui/prompter/SourceIndicator.h"
#include "ui/ScreenManager.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

QRect roundedRect(double x, double y, double w, double h)
{
    return {int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h))};
}

// The script fills the window below the control band, this far in from the sides and the bottom.
constexpr int margin = 10;
constexpr int scriptTop = 44;
constexpr int quitSize = PrompterControls::quitSize;

} // namespace

const QColor PrompterWindow::scriptColor = QColor::fromRgbF(0.82f, 0.71f, 0.55f, 1.0f);

PrompterWindow::PrompterWindow(AppSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_settings(settings)
    , m_frameAnimation(new QPropertyAnimation(this, "geometry", this))
{
    setWindowTitle(QStringLiteral("Cuebrow"));
    setObjectName(QStringLiteral("prompter"));
    // Transparent outside the painted shape, so the rounded bottom corners show the screen,
    // where a compositing manager blends them. Without one the corners are cut by a window
    // shape anyway, and a translucent window would only cost: Qt clears every repainted area
    // to transparent first, and the X server composites the window itself.
    if (WindowEffects::hasCompositingManager(nullptr))
        setAttribute(Qt::WA_TranslucentBackground);
    m_frameAnimation->setDuration(frameAnimationMs);
    m_frameAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_frameAnimation, &QAbstractAnimation::finished, this,
            &PrompterWindow::applyCornerStyle);

    setupUI();
    updateFrame();
}

PrompterWindow::~PrompterWindow() = default;

void PrompterWindow::setupUI()
{
    // First, so that the controls stay above it.
    m_script = new ScriptPanel(m_settings, *this, scriptColor);
    connect(&m_script->feed(), &ScriptFeed::shown, this, [this](bool complete) {
        updateStats();
        if (complete)
            emit textRendered();
    });
    connect(m_script, &ScriptPanel::userScrolled, this, &PrompterWindow::scrolledByHand);

    m_controls = new PrompterControls(*this, m_script->readingPace());
    connect(m_controls, &PrompterControls::closeClicked, this, &PrompterWindow::closeRequested);
    connect(m_controls, &PrompterControls::minimizeClicked, this,
            &PrompterWindow::minimizeToggleRequested);
    connect(m_controls, &PrompterControls::settingsClicked, this,
            &PrompterWindow::settingsRequested);
    connect(m_controls, &PrompterControls::autoScrollClicked, this,
            &PrompterWindow::autoScrollToggleRequested);
    connect(m_controls, &PrompterControls::followVoiceClicked, this,
            &PrompterWindow::followVoiceToggleRequested);
    connect(m_controls, &PrompterControls::sourceCycleClicked, this,
            &PrompterWindow::sourceCycleRequested);
    connect(m_controls, &PrompterControls::sectionChosen, this, &PrompterWindow::sectionChosen);
    // Shown or hidden with the headings (the sections button follows first): the statistics
    // take the room it leaves.
    connect(&m_script->readingPace(), &ReadingPace::changed, this, &PrompterWindow::layoutContent);

    updateSourceModeIndicator(SourceMode::file);
}

double PrompterWindow::menuBarHeight() const
{
    // The screen Qt puts a shown window on; before that, the one it is going to. With more than
    // one monitor, Qt on X11 reports no panels per monitor (the desktop's work area is not split
    // between them), so there the band is the minimum 24 and the control row sits 6 points from
    // the top, even under a taller panel.
    if (isVisible() && windowHandle() && windowHandle()->screen()) {
        const QScreen *screen = windowHandle()->screen();
        return PrompterPlacement::menuBarHeight(screen->geometry(), screen->availableGeometry());
    }
    if (m_screenManager) {
        const ScreenInfo screen = m_screenManager->preferredScreen();
        return PrompterPlacement::menuBarHeight(screen.geometry, screen.availableGeometry);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return PrompterPlacement::menuBarHeight(screen->geometry(), screen->availableGeometry());
    return minimumMenuBarHeight;
}

void PrompterWindow::setScreenManager(ScreenManager *screenManager)
{
    if (m_screenManager == screenManager)
        return;
    m_screenManager = screenManager;
    // The window is made before its owner has a manager to give it: without this, the first
    // frame would be the primary screen's, unclamped, until the displays next change.
    if (m_screenManager)
        updateFrame();
}

void PrompterWindow::updateFrame()
{
    QRect s;
    bool clampToScreen = true;
    if (m_screenManager) {
        s = m_screenManager->preferredScreen().geometry;
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Relative to the origin and unclamped: the window is then where the settings say.
        s = QRect(QPoint(0, 0), screen->geometry().size());
        clampToScreen = false;
    }
    // No display at all (the manager's default description has no size): nothing to place on.
    if (s.isEmpty())
        return;

    setFrame(PrompterPlacement::prompterFrame(s, m_settings.width, m_settings.height,
                                              m_settings.xOffset, clampToScreen),
             false);

    m_quitButtonTop = (menuBarHeight() - quitSize) * 0.5;
    layoutContent();
    update();
}

void PrompterWindow::setFrame(const QRect &frame, bool animate)
{
    finishFrameAnimation();
    m_frame = frame;
    if (animate) {
        m_frameAnimation->setStartValue(geometry());
        m_frameAnimation->setEndValue(frame);
        m_frameAnimation->start();
    } else {
        setGeometry(frame);
    }
}

void PrompterWindow::finishFrameAnimation()
{
    // A toggle or a new frame during the animation starts from where the animation was going,
    // so the saved height is never a height half-way.
    if (m_frameAnimation->state() == QAbstractAnimation::Stopped)
        return;
    m_frameAnimation->stop();
    setGeometry(m_frameAnimation->endValue().toRect());
    applyCornerStyle();
}

void PrompterWindow::toggleCollapsed()
{
    finishFrameAnimation();
    const QRect f = geometry();
    if (m_collapsed) {
        const double h = std::max(m_expandedHeight, expandedMinimumHeight);
        m_collapsed = false;
        layoutContent();
        setFrame(roundedRect(f.x(), f.top(), f.width(), h), true);
    } else {
        m_expandedHeight = f.height();
        const double m = menuBarHeight();
        m_collapsed = true;
        layoutContent();
        setFrame(roundedRect(f.x(), f.top(), f.width(), m), true);
    }
    m_controls->setCollapsed(m_collapsed);
}

void PrompterWindow::applyCornerStyle()
{
    // The corners change once the frame has arrived: a collapsing window stays rounded while
    // it shrinks, an expanding one squares until it is full height.
    m_cornerRadius = m_collapsed ? 0 : cornerRadiusExpanded;
    // A hidden window gets no resize events, so the content follows the final frame here.
    layoutContent();
    updateWindowShape();
    update();
}

void PrompterWindow::updateWindowShape()
{
    // A compositing manager blends the translucent corners with the screen. Without one they
    // would show black, so the window is cut to its outline instead (an X11 shape: whole
    // pixels, no antialiasing, which against black is hard to tell apart). Asked on every
    // change, so that a compositor started or stopped meanwhile is followed at the next one;
    // an opaque window, made where none ran, keeps its shape.
    if (testAttribute(Qt::WA_TranslucentBackground) &&
        WindowEffects::hasCompositingManager(windowHandle())) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    const QRegion shape = PrompterShape::region(size(), m_cornerRadius);
    if (mask() != shape)
        setMask(shape);
}

void PrompterWindow::updateSourceModeIndicator(SourceMode mode)
{
    m_controls->showSource(SourceIndicator::forMode(mode), QIcon());
    layoutContent();
}

void PrompterWindow::updateSourceIndicator(SourceType sourceType, const QIcon &obsidianAppIcon)
{
    const QIcon appIcon = sourceType == SourceType::obsidian ? obsidianAppIcon : QIcon();
    m_controls->showSource(SourceIndicator::forSource(sourceType, !appIcon.isNull()), appIcon);
    layoutContent();
}

void PrompterWindow::layoutContent()
{
    if (!m_controls)
        return;
    const int w = width();
    // Collapsed, the script has no height at all; expanded, it fills the window below the
    // band, 10 points in from the sides and the bottom.
    const int scriptHeight = m_collapsed ? 0 : std::max(height() - scriptTop - margin, 0);
    m_script->setGeometry(QRect(margin, scriptTop, std::max(w - 2 * margin, 0), scriptHeight));

    m_controls->layOut(w, m_quitButtonTop);
}

bool PrompterWindow::event(QEvent *event)
{
    // A label whose text changed asks its parent for a new layout.
    if (event->type() == QEvent::LayoutRequest)
        layoutContent();
    return QWidget::event(event);
}

void PrompterWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
    // Every step of a collapse or expand animation, so the outline follows the bottom edge.
    updateWindowShape();
}

void PrompterWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native window exists but is not mapped yet: window-manager hints set now apply from
    // the first frame on. The window manager drops them when the window is hidden, so every
    // show sets them again.
    QWindow *window = windowHandle();
    WindowEffects::excludeFromCapture(window);
    WindowEffects::setStickyOnAllDesktops(window);
    WindowEffects::skipTaskbarAndPager(window);
    layoutContent();
    updateWindowShape();

    // Some window managers (openbox) report a frameless window at (0, 0) once they have mapped
    // it, and Qt believes them although the window is where it was asked to be. The first
    // such report after a show is answered by asking for the frame again.
    m_reapplyFrameOnMove = true;
}

void PrompterWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (!m_reapplyFrameOnMove || !event->spontaneous() ||
        m_frameAnimation->state() != QAbstractAnimation::Stopped || pos() == m_frame.topLeft())
        return;
    m_reapplyFrameOnMove = false;
    setGeometry(m_frame);
}

void PrompterWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double radius = std::min({m_cornerRadius, r.width() / 2, r.height()});
    // Opaque, the window's shape cuts the corners: all of it is black, with no arc blended
    // into the background underneath.
    if (radius <= 0 || !testAttribute(Qt::WA_TranslucentBackground)) {
        painter.fillRect(r, Qt::black);
        return;
    }
    painter.fillPath(PrompterShape::outline(r, radius), Qt::black);
}

void PrompterWindow::updateText(const QString &content)
{
    m_script->feed().updateText(content);
}

void PrompterWindow::rerender()
{
    m_script->feed().rerender();
}

const QString &PrompterWindow::lastRawContent() const
{
    return m_script->feed().lastRawContent();
}

bool PrompterWindow::isPreparingText() const
{
    return m_script->feed().isPreparingText();
}

ReadingPace *PrompterWindow::readingPace() const
{
    return &m_script->readingPace();
}

void PrompterWindow::setPaceStatus(const QString &status)
{
    if (status == m_paceStatus)
        return;
    m_paceStatus = status;
    updateStats();
}

void PrompterWindow::updateStats()
{
    if (!m_paceStatus.isEmpty()) {
        m_controls->showStatistics(m_paceStatus);
        return;
    }
    m_controls->showStatistics(
        ReadingStatistics::labelText(m_script->feed().lastWordCount(),
                                     m_script->feed().scrollableHeight(),
                                     AutoScrollController::runningPointsPerSecond(m_settings)),
        ReadingStatistics::labelColor(m_settings.scrollRate));
}

void PrompterWindow::setAutoScrollRunning(bool running)
{
    m_controls->setAutoScrollRunning(running);
}

const FollowView &PrompterWindow::followView() const
{
    return m_script->followView();
}

QString PrompterWindow::scriptPlainText() const
{
    return m_script->plainText();
}

void PrompterWindow::setFollowVoiceState(bool on, bool listening, const QString &problem)
{
    m_controls->setFollowVoiceState(on, listening, problem);
    m_script->overlays().showVoiceProblem(on ? problem : QString());
}

void PrompterWindow::flashPace(int wordsPerMinute)
{
    m_script->overlays().flashPace(wordsPerMinute);
}

void PrompterWindow::performScroll(double deltaY)
{
    m_script->scrollBy(deltaY);
}

double PrompterWindow::scrollPosition() const
{
    return m_script->scrollPosition();
}

double PrompterWindow::scrollableHeight() const
{
    // A whole script moves on past its bottom to its end; a preview's own end is not the
    // script's, whose height is estimated.
    return std::max(m_script->feed().scrollableHeight(), m_script->scrollLimit());
}

void PrompterWindow::wheelEvent(QWheelEvent *event)
{
    // The script view scrolls plain gestures itself and passes Ctrl + wheel on to here.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(event);
        return;
    }
    // Precise devices (touchpads, smooth wheels) report pixels; a classic wheel reports notches
    // of 120, each worth one line of 80 points.
    const double distance = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                          : event->angleDelta().y() / 120.0 * 80;
    performScroll(distance);
    emit scrolledByHand();
    event->accept();
}
