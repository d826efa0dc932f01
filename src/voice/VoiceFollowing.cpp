#include "voice/VoiceFollowing.h"

#include "base/ThreadHandOver.h"
#include "platform/AudioInput.h"
#include "voice/RecognitionScript.h"
#include "voice/SpeechRecogniser.h"
#include "voice/VoiceLog.h"
#include "voice/VoiceModel.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

VoiceFollowing::VoiceFollowing(const FollowView &view, RecognitionScript::Pronouncer pronouncer,
                               QObject *parent)
    : QObject(parent)
    , m_follower(view)
    , m_pronouncer(std::move(pronouncer))
{}

VoiceFollowing::~VoiceFollowing()
{
    // The microphone first: its thread hands samples to the recogniser.
    m_input.reset();
    m_recogniser.reset();
}

void VoiceFollowing::setModelFolder(const QString &folder)
{
    if (folder == m_modelFolder)
        return;
    m_modelFolder = folder;
    if (m_on)
        restart();
}

void VoiceFollowing::setInputDevice(const QByteArray &id)
{
    if (id == m_inputDevice)
        return;
    m_inputDevice = id;
    if (m_on)
        restart();
}

void VoiceFollowing::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (m_on) {
        restart();
        return;
    }
    stopListening();
    dropRecogniser();
    m_follower.setScript(nullptr);
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        emit problemChanged(m_problem);
    }
}

void VoiceFollowing::setScript(const QString &plainText)
{
    if (plainText == m_text)
        return;
    m_text = plainText;
    if (m_on)
        restart();
}

void VoiceFollowing::dropRecogniser()
{
    if (!m_recogniser)
        return;
    // Maybe from inside one of its own signals: it goes once that has returned.
    m_recogniser->disconnect(this);
    m_recogniser.release()->deleteLater();
}

void VoiceFollowing::restart()
{
    stopListening();
    dropRecogniser();
    m_follower.setScript(nullptr);
    const VoiceModel model = VoiceModel::find(m_modelFolder);
    if (!model.isUsable()) {
        fail(model.problem);
        return;
    }
    m_dictionary = model.dictionary;
    m_defaultModel = model.isDefault;
    m_recogniser = SpeechRecogniser::create(model);
    connect(m_recogniser.get(), &SpeechRecogniser::ready, this, &VoiceFollowing::recogniserReady);
    connect(m_recogniser.get(), &SpeechRecogniser::failed, this, &VoiceFollowing::fail);
    connect(m_recogniser.get(), &SpeechRecogniser::heard, &m_follower, &VoiceFollower::hear);
    prepareScript();
}

void VoiceFollowing::prepareScript()
{
    const quint64 generation = ++m_generation;
    // The dictionary is read and the missing words pronounced beside the main thread; the
    // result comes back to it, where a newer script or a switch turned off drops it. A watcher
    // it owns, not a continuation: one whose context object has gone by the time the work ends
    // (the app quit while preparing) is not safe in this Qt. The result waits under a lock of
    // its own rather than in the future, whose lock ThreadSanitizer cannot see.
    struct Prepared
    {
        std::mutex mutex;
        std::shared_ptr<const RecognitionScript> script;
    };
    auto prepared = std::make_shared<Prepared>();
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, generation, prepared] {
        watcher->deleteLater();
        std::shared_ptr<const RecognitionScript> script;
        {
            const std::lock_guard lock(prepared->mutex);
            script = std::move(prepared->script);
        }
        scriptPrepared(generation, std::move(script));
    });
    watcher->setFuture(ThreadHandOver::start(
        [](auto job) { return QtConcurrent::run(std::move(job)); },
        [prepared, text = ThreadHandOver::ownCopy(m_text),
         dictionary = ThreadHandOver::ownCopy(m_dictionary), pronouncer = m_pronouncer] {
            auto script = std::make_shared<const RecognitionScript>(
                RecognitionScript::build(text, dictionary, pronouncer));
            const std::lock_guard lock(prepared->mutex);
            prepared->script = std::move(script);
        }));
}

void VoiceFollowing::scriptPrepared(quint64 generation,
                                    std::shared_ptr<const RecognitionScript> script)
{
    if (generation != m_generation || !m_on || !m_recogniser)
        return;
    if (!script) {
        fail(QStringLiteral("Follow my voice could not prepare the script"));
        return;
    }
    if (script->vocabulary.isEmpty()) {
        fail(QStringLiteral("Follow my voice waits for a script with words"));
        return;
    }
    if (!script->suitsModel()) {
        fail(m_defaultModel ? QStringLiteral("Follow my voice knows English only with the "
                                             "installed model: choose another model's folder "
                                             "in the settings")
                            : QStringLiteral("The speech model knows too few of the script's "
                                             "words to follow it"));
        return;
    }
    m_follower.setScript(script);
    m_recogniser->setScript(std::move(script));
}

void VoiceFollowing::recogniserReady()
{
    if (!m_on || !m_recogniser)
        return;
    if (!m_input) {
        m_input = AudioInput::create();
        connect(m_input.get(), &AudioInput::started, this, [this](const QString &name) {
            qCInfo(voiceLog) << "Listening to" << name;
            if (!m_problem.isEmpty()) {
                m_problem.clear();
                emit problemChanged(m_problem);
            }
            setListening(true);
        });
        connect(m_input.get(), &AudioInput::failed, this, &VoiceFollowing::fail);
    }
    // The sink runs on the capture thread; the recogniser takes samples from any thread and
    // outlives the microphone (stopListening() closes it first).
    SpeechRecogniser *recogniser = m_recogniser.get();
    m_input->start(m_inputDevice,
                   [recogniser](const QByteArray &samples) { recogniser->feed(samples); });
}

void VoiceFollowing::stopListening()
{
    if (m_input)
        m_input->stop();
    setListening(false);
}

void VoiceFollowing::fail(const QString &line)
{
    qCWarning(voiceLog).noquote() << line;
    stopListening();
    dropRecogniser();
    m_follower.setScript(nullptr);
    if (line != m_problem) {
        m_problem = line;
        emit problemChanged(m_problem);
    }
}

void VoiceFollowing::setListening(bool listening)
{
    if (listening == m_listening)
        return;
    m_listening = listening;
    emit listeningChanged(m_listening);
    emit followSourceChanged(m_listening ? &m_follower : nullptr);
}
