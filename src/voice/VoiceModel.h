#pragma once

#include <QString>

// Where the speech model lives: an acoustic model folder (with its "mdef") and a pronunciation
// dictionary ("*.dict"). The default is Debian's English model (pocketsphinx-en-us); a setting
// may name another model's folder, which holds the dictionary and the acoustic model, directly
// or in a folder inside it.
struct VoiceModel
{
    QString acousticModel;
    QString dictionary;
    // Empty when the model is usable; else one line for the user.
    QString problem;
    // The Debian model is English only; another folder may be any language.
    bool isDefault = true;

    bool isUsable() const { return problem.isEmpty(); }

    static QString defaultFolder();
    // The model in `folder`, or in the default one when it is empty.
    static VoiceModel find(const QString &folder);
};
