#pragma once

#include "voice/RecognitionScript.h"
#include "voice/VoiceFollower.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class AudioInput;
class FollowSource;
class FollowView;
class SpeechRecogniser;

// "Follow my voice" from switch to scroll: while on, the script on screen is prepared for the
// recogniser (off the main thread), the recogniser started, and then the microphone opened;
// what it hears moves the follower, which auto-scroll follows. Off, the microphone is closed
// and the recogniser goes. Nothing heard is kept beyond the recogniser's current utterance,
// written anywhere or sent.
//
// Anything that stops it (no model, a script the model cannot read, no microphone, one that
// goes away or is refused) is told once as one line through problem(), and the follower is let
// go, so auto-scroll and the hand work as without it. The switch stays on: turning it off and
// on, a new script or a new setting tries again.
class VoiceFollowing : public QObject
{
    Q_OBJECT

public:
    // `view` is not owned and must outlive this. `pronouncer` makes pronunciations for the
    // script's words the model's dictionary lacks, on the preparing thread.
    explicit VoiceFollowing(
        const FollowView &view,
        RecognitionScript::Pronouncer pronouncer = RecognitionScript::espeakPronouncer(),
        QObject *parent = nullptr);
    ~VoiceFollowing() override;

    bool isOn() const { return m_on; }
    // The microphone is open and the recogniser ready.
    bool isListening() const { return m_listening; }
    QString problem() const { return m_problem; }
    VoiceFollower &follower() { return m_follower; }

    // Empty: the default model, and the default input.
    void setModelFolder(const QString &folder);
    void setInputDevice(const QByteArray &id);

public slots:
    void setOn(bool on);
    // The plain text of the document on screen (its characters are the follower's positions).
    void setScript(const QString &plainText);

signals:
    void listeningChanged(bool listening);
    // One line for the prompter and the log; empty once the trouble is over.
    void problemChanged(const QString &line);
    // What auto-scroll follows now: the follower while listening, else nothing.
    void followSourceChanged(const FollowSource *source);

private:
    void restart();
    void stopListening();
    void dropRecogniser();
    void prepareScript();
    void scriptPrepared(quint64 generation, std::shared_ptr<const RecognitionScript> script);
    void recogniserReady();
    void fail(const QString &line);
    void setListening(bool listening);

    VoiceFollower m_follower;
    RecognitionScript::Pronouncer m_pronouncer;
    bool m_on = false;
    bool m_listening = false;
    QString m_problem;
    QString m_modelFolder;
    QByteArray m_inputDevice;
    QString m_text;
    QString m_dictionary;
    bool m_defaultModel = true;
    // Scripts being prepared are told apart by this: only the newest is taken.
    quint64 m_generation = 0;
    std::unique_ptr<SpeechRecogniser> m_recogniser;
    std::unique_ptr<AudioInput> m_input;
};
