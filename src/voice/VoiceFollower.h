#pragma once

#include "scroll/FollowSource.h"
#include "voice/ScriptAligner.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class FollowView;
struct RecognitionScript;

// Keeps the word the speaker said last at the reading line: the aligner places what the
// recogniser hears in the script, and the speed handed to auto-scroll's engine closes the
// distance to that word's place smoothly, frame by frame (a fraction of it per second, so
// that a new word's small step and a found sentence's long one both glide). Silence, or
// words that place nothing, hold the text where it is.
//
// A confirmed move back (the speaker repeats a sentence) cannot be glided by the engine,
// which only moves ahead: the text jumps there (jumpRequested()).
class VoiceFollower : public QObject, public FollowSource
{
    Q_OBJECT

public:
    // `view` is not owned and must outlive the follower.
    explicit VoiceFollower(const FollowView &view, QObject *parent = nullptr);
    ~VoiceFollower() override;

    // The share of the remaining distance closed per second, and the bounds of the speed.
    static constexpr double closingRate = 2.5;
    static constexpr double maximumSpeed = 600;
    // Closer than this, the text holds.
    static constexpr double closeEnough = 0.5;
    // Backwards by up to this many words is a revised reading of the last words, not a move.
    static constexpr int revisionReach = ScriptAligner::stepReach;

    // The script on screen, ready for the recogniser; null forgets it. The speaker is taken to
    // start at the reading line.
    void setScript(std::shared_ptr<const RecognitionScript> script);
    bool hasScript() const { return m_script != nullptr; }
    // The script index of the last word placed; -1 before the first.
    int wordIndex() const { return m_aligner.position(); }

    double followSpeed() const override;

public slots:
    // A SpeechRecogniser's heard().
    void hear(const QStringList &utterance, bool final);
    // The text was moved by hand or jumped to a section: the speaker goes on from the reading
    // line, and the text holds there.
    void reseat();

signals:
    // The place to bring to the reading line changed: ask followSpeed() again.
    void targetMoved();
    // Move the text by `deltaY` points at once (positive toward its beginning).
    void jumpRequested(double deltaY);

private:
    void aimAt(int wordIndex);

    const FollowView &m_view;
    std::shared_ptr<const RecognitionScript> m_script;
    ScriptAligner m_aligner;
    // The word whose place the text goes to; -1 before the first.
    int m_targetWord = -1;
    std::optional<double> m_target;
};
