#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeFile {

WriteResult writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

ReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {ReadResult::Status::missing, {}, {}};
    if (!info.isFile())
        return {ReadResult::Status::failed, {}, QStringLiteral("Not a regular file")};
    if (maxBytes >= 0 && info.size() > maxBytes)
        return {ReadResult::Status::failed, {}, QStringLiteral("File too large")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {ReadResult::Status::failed, {}, file.errorString()};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {ReadResult::Status::failed, {}, file.errorString()};
    return {ReadResult::Status::ok, std::move(bytes), {}};
}

} // namespace SafeFile
