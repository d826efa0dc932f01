#pragma once

#include <QObject>

class PressableButton;
class QColor;
class QIcon;
class QLabel;
class QString;
class QWidget;
class ReadingPace;
class SectionMenuButton;
struct SourceIndicator;
class TrafficLightCloseButton;

// The row of small controls in the prompter's top band: close, minimize, settings, auto-scroll,
// follow-voice and the list of sections from the left; the statistics, the source and the paste
// button from the right, all centred on the quit button's line. The widgets are the window's own
// children, made after the script so that they stay above it; this object makes, lays out and
// restyles them and reports what the user clicked.
class PrompterControls : public QObject
{
    Q_OBJECT

public:
    static constexpr int quitSize = 12;

    PrompterControls(QWidget &window, const ReadingPace &pace);

    // Places the row across `width`, centred on the line through the quit button's middle.
    void layOut(int width, double quitButtonTop);

    // The minimize button shows a square while collapsed, a dash while expanded.
    void setCollapsed(bool collapsed);
    void showSource(const SourceIndicator &indicator, const QIcon &appIcon);
    void showStatistics(const QString &text);
    void showStatistics(const QString &text, const QColor &color);
    // Running, the auto-scroll button is drawn green and opaque; paused, as the other buttons.
    void setAutoScrollRunning(bool running);
    // Off, as the other buttons; on and listening, green; on with a problem, orange, the
    // problem as its tooltip.
    void setFollowVoiceState(bool on, bool listening, const QString &problem);

signals:
    void closeClicked();
    void minimizeClicked();
    void settingsClicked();
    void autoScrollClicked();
    void followVoiceClicked();
    void sourceCycleClicked();
    void sectionChosen(int index);

private:
    PressableButton *createWhiteButton(const QString &text, int size);

    QWidget &m_window;
    TrafficLightCloseButton *m_quitButton = nullptr;
    PressableButton *m_minimizeButton = nullptr;
    PressableButton *m_configButton = nullptr;
    PressableButton *m_autoScrollButton = nullptr;
    PressableButton *m_followVoiceButton = nullptr;
    SectionMenuButton *m_sectionsButton = nullptr;
    QLabel *m_statsLabel = nullptr;
    QLabel *m_sourceIconView = nullptr;
    QLabel *m_sourceLabel = nullptr;
    PressableButton *m_pasteButton = nullptr;
};
