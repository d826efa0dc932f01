// The entry points of the voice module (RuntimeModule::voice), which holds what brings the
// large libraries: the pocketsphinx recogniser and the Qt Multimedia microphone. The rest of
// following the voice (its model, script and follower) stays in the program, whose exported
// symbols the module uses.
#include "platform/linux/QtAudioInput.h"
#include "voice/PocketSphinxRecogniser.h"

extern "C" {

Q_DECL_EXPORT SpeechRecogniser *cuebrowCreateRecogniser(const VoiceModel &model)
{
    return new PocketSphinxRecogniser(model);
}

Q_DECL_EXPORT AudioInput *cuebrowCreateAudioInput()
{
    return new QtAudioInput;
}
}
