#pragma once

#include "sources/ContentSourceError.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

// The outcome of one read: the text, or why there is none. A failure is either one of the
// sources' own errors or a platform error passed on with its description unchanged.
class ContentReadResult
{
public:
    struct PlatformError
    {
        QString description;
    };

    static ContentReadResult success(QString text) { return ContentReadResult(std::move(text)); }
    static ContentReadResult failure(ContentSourceError error)
    {
        return ContentReadResult(std::move(error));
    }
    static ContentReadResult platformFailure(QString description)
    {
        return ContentReadResult(PlatformError{std::move(description)});
    }

    bool ok() const { return std::holds_alternative<QString>(m_value); }
    // The text; empty for a failure.
    QString text() const { return ok() ? std::get<QString>(m_value) : QString(); }
    std::optional<ContentSourceError> sourceError() const
    {
        if (const auto *error = std::get_if<ContentSourceError>(&m_value))
            return *error;
        return std::nullopt;
    }
    QString errorDescription() const
    {
        if (const auto *error = std::get_if<ContentSourceError>(&m_value))
            return error->errorDescription();
        if (const auto *error = std::get_if<PlatformError>(&m_value))
            return error->description;
        return {};
    }

private:
    // Built in place: moving a whole variant in makes GCC 12 at -O2 warn (falsely) that the
    // alternative may be used uninitialized.
    template<class T>
    explicit ContentReadResult(T value)
        : m_value(std::in_place_type<T>, std::move(value))
    {}

    std::variant<QString, ContentSourceError, PlatformError> m_value;
};

// The interface of every script source. Sources are shared by identity: the source manager holds
// them in its table and as its active source.
//
// - The onChange callback is always called on the main thread, possibly synchronously inside
//   startWatching(), possibly with the same text more than once.
// - stopWatching() on a source that is not watching does nothing; a read already under way may
//   still deliver once.
class ContentSource
{
public:
    using ContentCallback = std::function<void(const QString &)>;

    virtual ~ContentSource() = default;

    // Reads the current script once. May block (file or process I/O), so sources call it off the
    // main thread; it touches no state of the source and is safe from any thread.
    virtual ContentReadResult readContent() = 0;

    // Begins delivering the current script and every later change; replaces an earlier callback.
    virtual void startWatching(ContentCallback onChange) = 0;

    // Drops the callback and stops the timers.
    virtual void stopWatching() = 0;
};
