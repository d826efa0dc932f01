#pragma once

#include <QString>

// The failures a content source reports, each with its user-facing message.
class ContentSourceError
{
public:
    enum class Kind {
        fileNotFound,
        fileNotReadable,
        scriptError,
        noContent,
        permissionDenied,
        notConfigured
    };

    static ContentSourceError fileNotFound(const QString &path)
    {
        return {Kind::fileNotFound, path};
    }
    static ContentSourceError fileNotReadable(const QString &path)
    {
        return {Kind::fileNotReadable, path};
    }
    static ContentSourceError scriptError(const QString &output)
    {
        return {Kind::scriptError, output};
    }
    static ContentSourceError noContent() { return {Kind::noContent, {}}; }
    static ContentSourceError permissionDenied() { return {Kind::permissionDenied, {}}; }
    static ContentSourceError notConfigured() { return {Kind::notConfigured, {}}; }

    Kind kind() const { return m_kind; }
    // The path of fileNotFound / fileNotReadable, the script output of scriptError, else empty.
    const QString &payload() const { return m_payload; }
    QString errorDescription() const;

    friend bool operator==(const ContentSourceError &, const ContentSourceError &) = default;

private:
    ContentSourceError(Kind kind, QString payload)
        : m_kind(kind)
        , m_payload(std::move(payload))
    {}

    Kind m_kind;
    QString m_payload;
};
