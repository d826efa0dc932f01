#pragma once

#include "scroll/DisplayLinkScrollerDelegate.h"
#include "settings/SettingsTypes.h"
#include "ui/prompter/ScriptPreparer.h"
#include "ui/ScreenManager.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class DisplayLinkScroller;
class TimerScroller;
class PressableButton;
class QLabel;
class QPropertyAnimation;
class ScriptView;
class ThemedScroller;
class TrafficLightCloseButton;

// The frameless window that hangs from the top edge of the chosen display. Its top band, as high
// as the menu bar, carries a row of small controls; below it the script scrolls. Only the two
// bottom corners are rounded, so the window reads as part of the screen's top edge.
class PrompterWindow : public QWidget, public DisplayLinkScrollerDelegate
{
    Q_OBJECT

public:
    explicit PrompterWindow(AppSettings &settings, QWidget *parent = nullptr);
    ~PrompterWindow() override;

    static const QColor scriptColor;
    static constexpr double cornerRadiusExpanded = 16;
    static constexpr double minimumMenuBarHeight = 24;
    static constexpr double expandedMinimumHeight = 100;
    // The smallest width the settings window offers; narrower, the control row overlaps.
    static constexpr double minimumWidth = 380;
    static constexpr int frameAnimationMs = 200;

    // The script, below the control band, and its overlay scroll indicator (a child of the
    // script view, following its position).
    ScriptView *scriptView = nullptr;
    ThemedScroller *scroller = nullptr;

    // The controls, created by the constructor and owned by the window; the owner connects
    // their clicked() signals. The quit button quits the application until the owner gives it
    // its own action: disconnect(quitButton, &QAbstractButton::clicked, nullptr, nullptr) first.
    TrafficLightCloseButton *quitButton = nullptr;
    PressableButton *minimizeButton = nullptr;
    PressableButton *configButton = nullptr;
    PressableButton *autoScrollButton = nullptr;
    QLabel *statsLabel = nullptr;
    QLabel *sourceIconView = nullptr;
    QLabel *sourceLabel = nullptr;
    PressableButton *pasteButton = nullptr;

    // The icon of the Obsidian application, or a null icon when it is not installed; asked by
    // updateSourceIndicator(). Absent means no icon.
    std::function<QIcon()> obsidianAppIcon;

    // Not owned. A new manager places the window at once, on the display it chooses.
    void setScreenManager(ScreenManager *screenManager);
    ScreenManager *screenManager() const { return m_screenManager; }

    // Places the window at the top edge of the preferred display, centred and shifted by the
    // settings' xOffset, and sizes it from the settings. Keeps the collapsed state. Whatever the
    // settings hold, the frame fits the display: the width between minimumWidth and the
    // display's, the height between expandedMinimumHeight and the display's, a finite offset.
    // The settings themselves are left as they are.
    void updateFrame();

    // The band at the top of the window's display that panels cover, at least 24.
    double menuBarHeight() const;
    static double menuBarHeight(const QRect &geometry, const QRect &availableGeometry);

    // Collapses the window to the menu-bar band or expands it again, animating the bottom
    // edge; the top edge stays.
    void toggleCollapsed();
    bool isCollapsed() const { return m_collapsed; }
    // The height the window had when it was last collapsed.
    double expandedHeight() const { return m_expandedHeight; }

    void updateMinimizeButtonAppearance();
    // Legacy two-state indicator: "FILE" or "CLIP" and the matching paste-button title.
    void updateSourceModeIndicator(SourceMode mode);
    void updateSourceIndicator(SourceType sourceType);

    // Hands a new script to the window; callable from any thread. It is rendered and laid out
    // off the main thread and swapped in when ready, in the order the texts arrived; a text
    // overtaken by a newer one before it is ready is never shown. "PLACEHOLDER" shows the paste
    // hint. A long text first shows a preview of its beginning where that covers the view;
    // scrolling stops at the preview's end until the whole text follows in place.
    void updateText(const QString &content);
    // Renders the newest text again (after a font, size or screen change, or for a new width
    // of the view that its long document is not laid out at); nothing before the first text.
    void rerender();
    // The text on screen.
    const QString &lastRawContent() const { return m_lastRawContent; }
    // The newest text is not wholly on screen yet: being prepared, or shown as a preview of its
    // first part.
    bool isPreparingText() const;
    // Word count and reading time of the last text at the chosen rate.
    void updateStats();

    // Moves the text by `deltaY` points, positive toward its beginning, within the document.
    void performScroll(double deltaY);
    // Pushes the speed of the current settings to the auto-scroll engine.
    void updateScrollParameters();
    // Switches auto-scroll on or off (restoring a usable speed) and saves the settings.
    void toggleAutoScroll();
    void scrollerDidRequestScroll(double deltaY) override;
    // Points per second for a speed on the user's scale at `rate`.
    static double pixelsPerSecond(double scrollSpeed, ScrollRate rate);
    // The engine in use: the display-link one, or the timer one when no link could be made.
    DisplayLinkScroller *displayLinkScroller() const { return m_displayLinkScroller.get(); }
    TimerScroller *timerScroller() const { return m_timerScroller.get(); }

    // Distance from the window's top to the quit button, which centres the control row in the
    // menu-bar band.
    double quitButtonTop() const { return m_quitButtonTop; }
    double cornerRadius() const { return m_cornerRadius; }
    // The window's outline at `size` with bottom corners of `radius`: what the window is cut to
    // where no compositing manager blends its translucent corners with the screen.
    static QRegion windowShape(const QSize &size, double radius);
    QPropertyAnimation *frameAnimation() const { return m_frameAnimation; }

signals:
    // A text (or the placeholder) has been rendered into the script view, all of it. A long
    // text's preview comes before, without this signal.
    void textRendered();

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void setupUI();
    PressableButton *createWhiteButton(const QString &text, int size);
    void layoutContent();
    void setFrame(const QRect &frame, bool animate);
    void finishFrameAnimation();
    void applyCornerStyle();
    void updateWindowShape();
    void updateScroller();
    // How far the text scrolls: for a preview, the whole text's estimate.
    double scrollableHeight() const;
    void requestText(const QString &content);
    void showPrepared(const std::shared_ptr<ScriptPreparer::Result> &result);
    void setupScrolling();

    AppSettings &m_settings;
    QPointer<ScreenManager> m_screenManager;
    QPropertyAnimation *m_frameAnimation = nullptr;
    // The frame last asked for, re-applied once the window manager has mapped the window.
    QRect m_frame;
    bool m_reapplyFrameOnMove = false;
    bool m_collapsed = false;
    double m_expandedHeight = 0;
    double m_quitButtonTop = (minimumMenuBarHeight - 12) * 0.5;
    double m_cornerRadius = cornerRadiusExpanded;
    QString m_lastRawContent;
    qint64 m_lastWordCount = 0;
    // What the newest text was handed over with, shown or not.
    std::optional<ScriptPreparer::Request> m_lastRequest;
    quint64 m_shownGeneration = 0;
    // False while the text shown is a preview; then the whole text's height is estimated.
    bool m_shownComplete = true;
    double m_estimatedDocumentHeight = 0;
    ScriptPreparer *m_preparer = nullptr;
    std::unique_ptr<DisplayLinkScroller> m_displayLinkScroller;
    std::unique_ptr<TimerScroller> m_timerScroller;
};
