#include "sources/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

ContentReadResult readUtf8File(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ContentReadResult::failure(ContentSourceError::noContent());
    // A pipe or a device would block the reading thread or never end; only plain files are text.
    if (info.exists() && !info.isFile() && !info.isDir())
        return ContentReadResult::platformFailure(QStringLiteral("Not a regular file"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ContentReadResult::platformFailure(file.errorString());
    if (info.isDir())
        return ContentReadResult::platformFailure(QStringLiteral("Is a directory"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ContentReadResult::platformFailure(file.errorString());

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return ContentReadResult::platformFailure(
            QStringLiteral("The file is not valid UTF-8 text."));
    return ContentReadResult::success(std::move(text));
}
