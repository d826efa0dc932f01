#include "voice/SpeechRecogniser.h"

#include "platform/RuntimeModule.h"

#include <QMetaObject>

namespace {

SpeechRecogniser::Factory &testFactory()
{
    static SpeechRecogniser::Factory factory;
    return factory;
}

// Stands in when the voice module cannot be loaded: says why once the script comes, as a
// recogniser whose model does not load does, so following stops with that line.
class UnavailableRecogniser final : public SpeechRecogniser
{
public:
    explicit UnavailableRecogniser(QString problem)
        : m_problem(std::move(problem))
    {}

    void setScript(std::shared_ptr<const RecognitionScript>) override
    {
        QMetaObject::invokeMethod(
            this, [this] { emit failed(m_problem); }, Qt::QueuedConnection);
    }
    void feed(const QByteArray &) override {}
    void finish() override
    {
        QMetaObject::invokeMethod(
            this, [this] { emit finished(); }, Qt::QueuedConnection);
    }

private:
    const QString m_problem;
};

} // namespace

std::unique_ptr<SpeechRecogniser> SpeechRecogniser::create(const VoiceModel &model)
{
    if (testFactory())
        return testFactory()(model);
    const RuntimeModule::Symbol entry =
        RuntimeModule::resolve(RuntimeModule::voice, "cuebrowCreateRecogniser");
    if (!entry.address) {
        return std::make_unique<UnavailableRecogniser>(
            QStringLiteral("Follow my voice is not available: %1").arg(entry.problem));
    }
    using Create = SpeechRecogniser *(*)(const VoiceModel &);
    return std::unique_ptr<SpeechRecogniser>(reinterpret_cast<Create>(entry.address)(model));
}

void SpeechRecogniser::setFactoryForTesting(Factory factory)
{
    testFactory() = std::move(factory);
}
