#include "sources/TextFile.h"

#include "platform/SafeFile.h"

#include <QStringDecoder>

ContentReadResult readUtf8File(const QString &path)
{
    // Opened without blocking and checked on the descriptor: a pipe swapped in for the file
    // would otherwise hang the reading thread, and with it the quit that waits for it.
    // Refused on the descriptor's size before a byte is read, and held to the bound while read.
    const SafeFile::ReadResult file = SafeFile::readRegularFile(path, maxScriptBytes);
    if (file.status == SafeFile::ReadResult::Status::missing)
        return ContentReadResult::failure(ContentSourceError::noContent());
    if (file.tooLarge)
        return ContentReadResult::platformFailure(
            QStringLiteral("The script is larger than %1 MiB, the most Cuebrow reads.")
                .arg(maxScriptBytes / (1024 * 1024)));
    if (!file.ok())
        return ContentReadResult::platformFailure(file.error);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(file.bytes);
    if (decoder.hasError())
        return ContentReadResult::platformFailure(
            QStringLiteral("The file is not valid UTF-8 text."));
    return ContentReadResult::success(std::move(text));
}
