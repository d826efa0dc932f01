#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class AppSettings;
class FollowView;
class PrompterFollowView;
class QColor;
class QWidget;
class ReadingPace;
class ScriptFeed;
class ScriptOverlays;
class ScriptView;
class ThemedScroller;

// The prompter's text area and what belongs to it: the script view, its scroll indicator, the
// feed that brings texts into it, the pace at its reading line and what is drawn over it. Made
// by the prompter window inside itself; its owner reaches the script's state through it, never
// its widgets.
class ScriptPanel : public QObject
{
    Q_OBJECT

public:
    // The view becomes a child of `window`, below whatever the window makes after it.
    ScriptPanel(AppSettings &settings, QWidget &window, const QColor &textColor);
    ~ScriptPanel() override;

    ScriptFeed &feed() const { return *m_feed; }
    ReadingPace &readingPace() const { return *m_pace; }
    ScriptOverlays &overlays() const { return *m_overlays; }
    // The script on screen as the voice follower places words in it.
    const FollowView &followView() const;
    // The text of the whole script on screen, as its document holds it; empty for a source's
    // hint and while a long script shows only its preview.
    QString plainText() const;

    void setGeometry(const QRect &geometry);

    // Distance in points from the script's top to the view's top.
    double scrollPosition() const;
    // How far it can go (ScriptView::scrollLimit()).
    double scrollLimit() const;
    // Moves the text by `deltaY` points, positive toward its beginning, within its range.
    void scrollBy(double deltaY);
    // Puts the text at `position`, within its range.
    void scrollTo(double position);
    // The last line of a whole script has reached the reading line; never for the paste hint
    // or a text without words.
    bool isAtScriptEnd() const;

signals:
    void scrollPositionChanged(double position);
    // A plain wheel or trackpad gesture moved the text.
    void userScrolled();

private:
    void updateScroller();
    // Lets a whole script move on until its last line reaches the reading line.
    void updateScrollEnd();

    ScriptView *m_view = nullptr;
    ThemedScroller *m_scroller = nullptr;
    ReadingPace *m_pace = nullptr;
    ScriptFeed *m_feed = nullptr;
    ScriptOverlays *m_overlays = nullptr;
    std::unique_ptr<PrompterFollowView> m_followView;
};
