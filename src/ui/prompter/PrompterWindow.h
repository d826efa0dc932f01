#pragma once

#include "settings/SettingsTypes.h"
#include "ui/PrompterPlacement.h"
#include "ui/ScreenManager.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class FollowView;
class PrompterControls;
class QPropertyAnimation;
class ReadingPace;
class ScriptPanel;

// The frameless window that hangs from the top edge of the chosen display. Its top band, as high
// as the menu bar, carries a row of small controls; below it the script scrolls. Only the two
// bottom corners are rounded, so the window reads as part of the screen's top edge.
//
// The window keeps its controls to itself and tells its owner what the user did through the
// signals below; its widgets are named "prompter_…" for tests.
class PrompterWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PrompterWindow(AppSettings &settings, QWidget *parent = nullptr);
    ~PrompterWindow() override;

    static const QColor scriptColor;
    static constexpr double cornerRadiusExpanded = 16;
    static constexpr double minimumMenuBarHeight = PrompterPlacement::minimumMenuBarHeight;
    static constexpr double expandedMinimumHeight = PrompterPlacement::expandedMinimumHeight;
    static constexpr double minimumWidth = PrompterPlacement::minimumWidth;
    static constexpr int frameAnimationMs = 200;

    // Not owned. A new manager places the window at once, on the display it chooses.
    void setScreenManager(ScreenManager *screenManager);
    ScreenManager *screenManager() const { return m_screenManager; }

    // Places the window at the top edge of the preferred display, centred and shifted by the
    // settings' xOffset, and sizes it from the settings. Keeps the collapsed state. Whatever the
    // settings hold, the frame fits the display: the width between minimumWidth and the
    // display's, the height between expandedMinimumHeight and the display's, a finite offset
    // (PrompterPlacement::prompterFrame). The settings themselves are left as they are.
    void updateFrame();

    // The band at the top of the window's display that panels cover, at least 24.
    double menuBarHeight() const;

    // Collapses the window to the menu-bar band or expands it again, animating the bottom
    // edge; the top edge stays.
    void toggleCollapsed();
    bool isCollapsed() const { return m_collapsed; }
    // The height the window had when it was last collapsed.
    double expandedHeight() const { return m_expandedHeight; }

    // Legacy two-state indicator: "FILE" or "CLIP" and the matching paste-button title.
    void updateSourceModeIndicator(SourceMode mode);
    // The Obsidian application's icon, null when it is not installed, shows for that source.
    void updateSourceIndicator(SourceType sourceType, const QIcon &obsidianAppIcon = QIcon());

    // Hands a new script to the window; callable from any thread. It is rendered and laid out
    // off the main thread and swapped in when ready, in the order the texts arrived; a text
    // overtaken by a newer one before it is ready is never shown (ScriptFeed). "PLACEHOLDER"
    // shows the paste hint. A long text first shows a preview of its beginning where that
    // covers the view; scrolling stops at the preview's end until the whole text follows in
    // place.
    void updateText(const QString &content);
    // Renders the newest text again (after a font, size or screen change, or for a new width
    // of the view that its long document is not laid out at); nothing before the first text.
    void rerender();
    // The text on screen.
    const QString &lastRawContent() const;
    // The newest text is not wholly on screen yet: being prepared, or shown as a preview of its
    // first part.
    bool isPreparingText() const;
    // Word count and reading time of the last text at the chosen rate, or the pace status.
    void updateStats();
    // Shown by the statistics instead of the word count and reading time while not empty.
    void setPaceStatus(const QString &status);

    // The pace of the script on screen at its reading line, for auto-scroll.
    ReadingPace *readingPace() const;
    // The text area: the script's state, its end, the countdown and what shows over it.
    ScriptPanel &script() const { return *m_script; }

    // Running, the auto-scroll button is drawn green and opaque; paused, as the other buttons.
    void setAutoScrollRunning(bool running);

    // The script on screen as the voice follower places words in it.
    const FollowView &followView() const;
    // The text of the whole script on screen, as its document holds it; empty for the paste
    // hint and while a long script shows only its preview.
    QString scriptPlainText() const;
    // The switch for following the voice: off, as the other buttons; on and listening, green;
    // on with a problem, orange, and the problem as a line along the bottom of the script.
    void setFollowVoiceState(bool on, bool listening, const QString &problem);

    // Shows a new pace over the script for a moment.
    void flashPace(int wordsPerMinute);

    // Moves the text by `deltaY` points, positive toward its beginning, within the document:
    // what auto-scroll steps, the shortcuts and the global gestures do.
    void performScroll(double deltaY);
    // How far the text has scrolled from its beginning, and how far it scrolls at all (to the
    // script's end; for a preview, the whole text's estimate), in points.
    double scrollPosition() const;
    double scrollableHeight() const;

    // Distance from the window's top to the quit button, which centres the control row in the
    // menu-bar band.
    double quitButtonTop() const { return m_quitButtonTop; }
    double cornerRadius() const { return m_cornerRadius; }
    QPropertyAnimation *frameAnimation() const { return m_frameAnimation; }

signals:
    // A text (or the placeholder) has been rendered into the script view, all of it. A long
    // text's preview comes before, without this signal.
    void textRendered();

    // The user clicked a control of the top band.
    void closeRequested();
    void minimizeToggleRequested();
    void settingsRequested();
    void autoScrollToggleRequested();
    void followVoiceToggleRequested();
    void sourceCycleRequested();
    // The user chose a section from the list of headings (ReadingPace::sections()).
    void sectionChosen(int index);
    // The user moved the text: a plain or Ctrl + wheel over the prompter.
    void scrolledByHand();

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void setupUI();
    void layoutContent();
    void setFrame(const QRect &frame, bool animate);
    void finishFrameAnimation();
    void applyCornerStyle();
    void updateWindowShape();

    AppSettings &m_settings;
    // The script, below the control band.
    ScriptPanel *m_script = nullptr;
    // The row of small controls in the top band.
    PrompterControls *m_controls = nullptr;
    QPointer<ScreenManager> m_screenManager;
    QPropertyAnimation *m_frameAnimation = nullptr;
    // The frame last asked for, re-applied once the window manager has mapped the window.
    QRect m_frame;
    bool m_reapplyFrameOnMove = false;
    bool m_collapsed = false;
    double m_expandedHeight = 0;
    double m_quitButtonTop = (minimumMenuBarHeight - 12) * 0.5;
    double m_cornerRadius = cornerRadiusExpanded;
    QString m_paceStatus;
};
