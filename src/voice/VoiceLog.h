#pragma once

#include <QLoggingCategory>

// The one category of following the voice: what it heard and how it moved are debug lines, off
// unless asked for (QT_LOGGING_RULES="app.cuebrow.Cuebrow.voice.debug=true"); the microphone in
// use and what went wrong are shown as they are.
Q_DECLARE_LOGGING_CATEGORY(voiceLog)
