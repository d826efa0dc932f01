#pragma once

#include <QObject>

class QString;

class Countdown;
class PaceFlash;
class ReadingLine;
class ReadingPace;
class ScriptEndNote;
class ScriptView;
class VoiceNotice;

// What is drawn over the script, apart from its scroll indicator: the pace after a change, the
// countdown, the note at the script's end, the reading line and why following the voice does
// not work. Each follows the view's size,
// and the reading line the reading position.
class ScriptOverlays : public QObject
{
    Q_OBJECT

public:
    ScriptOverlays(ScriptView &view, const ReadingPace &pace);

    // Whether any of them shows now: the view then paints moves through Qt, over which they
    // are drawn.
    bool anyShowing() const;

    void flashPace(int wordsPerMinute);
    // 3, 2, 1 over the script, then countdownFinished(); a start while it runs starts again.
    void startCountdown();
    void cancelCountdown();
    bool isCountingDown() const;
    // How long each number shows; for tests.
    void setCountdownStepInterval(int ms);
    void setEndNoteShown(bool shown);
    bool isEndNoteShown() const;
    void setReadingLineShown(bool shown);
    // One line along the bottom of the script; empty hides it.
    void showVoiceProblem(const QString &line);

signals:
    void countdownFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeReadingLine();

    ScriptView &m_view;
    const ReadingPace &m_pace;
    PaceFlash *m_paceFlash = nullptr;
    Countdown *m_countdown = nullptr;
    ScriptEndNote *m_endNote = nullptr;
    ReadingLine *m_readingLine = nullptr;
    VoiceNotice *m_voiceNotice = nullptr;
};
