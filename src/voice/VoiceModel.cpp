#include "voice/VoiceModel.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool holdsAcousticModel(const QString &folder)
{
    return QFileInfo(folder + QStringLiteral("/mdef")).isFile();
}

} // namespace

QString VoiceModel::defaultFolder()
{
    return QStringLiteral(CUEBROW_POCKETSPHINX_MODELDIR "/en-us");
}

VoiceModel VoiceModel::find(const QString &folder)
{
    VoiceModel model;
    model.isDefault = folder.isEmpty();
    const QDir dir(model.isDefault ? defaultFolder() : folder);
    if (!dir.exists()) {
        model.problem = model.isDefault
                            ? QStringLiteral("Follow my voice needs the speech model: install the "
                                             "package pocketsphinx-en-us")
                            : QStringLiteral("No speech model in %1").arg(dir.path());
        return model;
    }
    if (holdsAcousticModel(dir.path())) {
        model.acousticModel = dir.path();
    } else {
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (holdsAcousticModel(dir.filePath(sub))) {
                model.acousticModel = dir.filePath(sub);
                break;
            }
        }
    }
    const QStringList dictionaries =
        dir.entryList({QStringLiteral("*.dict")}, QDir::Files, QDir::Name);
    if (!dictionaries.isEmpty())
        model.dictionary = dir.filePath(dictionaries.first());
    if (model.acousticModel.isEmpty() || model.dictionary.isEmpty()) {
        model.problem = model.isDefault
                            ? QStringLiteral("The speech model is incomplete: reinstall the "
                                             "package pocketsphinx-en-us")
                            : QStringLiteral("%1 holds no speech model (an acoustic model with "
                                             "its mdef file and a .dict dictionary)")
                                  .arg(dir.path());
    }
    return model;
}
