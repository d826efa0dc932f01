#include "sources/ContentSourceError.h"

QString ContentSourceError::errorDescription() const
{
    switch (m_kind) {
    case Kind::fileNotFound:
        return QStringLiteral("File not found: ") + m_payload;
    case Kind::fileNotReadable:
        return QStringLiteral("Cannot read file: ") + m_payload;
    case Kind::scriptError:
        return QStringLiteral("Script error: ") + m_payload;
    case Kind::noContent:
        return QStringLiteral("No content available");
    case Kind::permissionDenied:
        return QStringLiteral("Permission denied");
    case Kind::notConfigured:
        return QStringLiteral("Source not configured");
    }
    Q_UNREACHABLE();
    return {};
}
