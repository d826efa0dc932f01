#include "ui/prompter/ScriptOverlays.h"

#include "ui/prompter/Countdown.h"
#include "ui/prompter/PaceFlash.h"
#include "ui/prompter/ReadingLine.h"
#include "ui/prompter/ReadingPace.h"
#include "ui/prompter/ScriptEndNote.h"
#include "ui/prompter/ScriptView.h"
#include "ui/prompter/VoiceNotice.h"

#include <QEvent>

ScriptOverlays::ScriptOverlays(ScriptView &view, const ReadingPace &pace)
    : QObject(&view)
    , m_view(view)
    , m_pace(pace)
    , m_paceFlash(new PaceFlash(&view))
    , m_countdown(new Countdown(&view))
    , m_endNote(new ScriptEndNote(&view))
    , m_readingLine(new ReadingLine(&view))
    , m_voiceNotice(new VoiceNotice(&view))
{
    view.installEventFilter(this);
    // The line follows the script's usual line height, which a new text or font changes.
    connect(&pace, &ReadingPace::changed, this, &ScriptOverlays::placeReadingLine);
    connect(m_countdown, &Countdown::finished, this, &ScriptOverlays::countdownFinished);
}

void ScriptOverlays::startCountdown()
{
    m_countdown->start();
}

void ScriptOverlays::cancelCountdown()
{
    m_countdown->cancel();
}

bool ScriptOverlays::isCountingDown() const
{
    return m_countdown->isRunning();
}

void ScriptOverlays::setCountdownStepInterval(int ms)
{
    m_countdown->setStepInterval(ms);
}

bool ScriptOverlays::anyShowing() const
{
    return m_paceFlash->isVisible() || m_countdown->isVisible() || m_endNote->isVisible() ||
           m_readingLine->isVisible() || m_voiceNotice->isVisible();
}

void ScriptOverlays::flashPace(int wordsPerMinute)
{
    m_paceFlash->flash(wordsPerMinute);
}

void ScriptOverlays::setEndNoteShown(bool shown)
{
    if (shown == m_endNote->isHidden())
        m_endNote->setShown(shown);
}

bool ScriptOverlays::isEndNoteShown() const
{
    return !m_endNote->isHidden();
}

void ScriptOverlays::setReadingLineShown(bool shown)
{
    if (shown)
        placeReadingLine();
    m_readingLine->setVisible(shown);
}

void ScriptOverlays::showVoiceProblem(const QString &line)
{
    m_voiceNotice->showProblem(line);
    // Moves are painted through Qt while it shows (anyShowing()).
    m_view.update();
}

void ScriptOverlays::placeReadingLine()
{
    m_readingLine->place(m_pace.readingLineOffset());
}

bool ScriptOverlays::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_view && event->type() == QEvent::Resize) {
        placeReadingLine();
        if (!m_endNote->isHidden())
            m_endNote->setShown(true);
        if (!m_countdown->isHidden())
            m_countdown->setGeometry(m_view.rect());
        if (!m_voiceNotice->isHidden())
            m_voiceNotice->place();
    }
    return QObject::eventFilter(watched, event);
}
