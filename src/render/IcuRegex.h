#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexMatcher;
class RegexPattern;
U_NAMESPACE_END

// An ICU regular expression compiled once and used on QStrings without copying them.
// Positions and lengths are UTF-16 code units, as in QString. Safe to use from several threads.
class IcuRegex
{
public:
    struct Match
    {
        qsizetype start = 0;
        qsizetype length = 0;
        // Capture groups 1..n; a group that did not take part is {-1, 0}.
        std::vector<std::pair<qsizetype, qsizetype>> groups;
    };

    // An invalid pattern yields an object whose isValid() is false and which matches nothing.
    explicit IcuRegex(const QString &pattern);
    ~IcuRegex();
    IcuRegex(const IcuRegex &) = delete;
    IcuRegex &operator=(const IcuRegex &) = delete;

    bool isValid() const { return m_pattern != nullptr; }

    // Every non-overlapping match over the whole text, in order.
    std::vector<Match> matches(const QString &text) const;
    // The first match, if any.
    bool firstMatch(const QString &text, Match *match = nullptr) const;
    // Replaces every match by `replacement`, an ICU template ("$1" is the first group).
    QString replaceAll(const QString &text, const QString &replacement) const;

private:
    // Matchers are costly to create and free, and the renderer runs several patterns per line:
    // used ones are kept for reuse, one per concurrent caller at most.
    class PooledMatcher;
    std::unique_ptr<icu::RegexMatcher> takeMatcher() const;
    void returnMatcher(std::unique_ptr<icu::RegexMatcher> matcher) const;

    std::unique_ptr<icu::RegexPattern> m_pattern;
    mutable std::mutex m_poolMutex;
    mutable std::vector<std::unique_ptr<icu::RegexMatcher>> m_pool;
};
