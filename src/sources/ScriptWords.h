#pragma once

#include <QString>

// Words of a script as the speaker sees them counted. The texts a source delivers when it has no
// script (the clipboard's sentinel, the note app's waiting hint) are not a script: 0 words.
namespace ScriptWords {

bool isHint(const QString &text);
qint64 count(const QString &text);

} // namespace ScriptWords
