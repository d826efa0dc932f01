#include "voice/VoiceLog.h"

Q_LOGGING_CATEGORY(voiceLog, "app.cuebrow.Cuebrow.voice", QtInfoMsg)
