#include "render/IcuRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// A read-only alias of the QString's UTF-16 buffer; valid while `text` lives and is unchanged.
// constData(), not utf16(): utf16() reallocates literal and raw-data strings to add a terminator,
// which writes to a const object that other threads may be reading (static patterns).
icu::UnicodeString alias(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.constData()),
                              static_cast<int32_t>(text.size()));
}

void readGroups(icu::RegexMatcher &matcher, IcuRegex::Match &match, UErrorCode &status)
{
    match.start = matcher.start(status);
    match.length = matcher.end(status) - match.start;
    match.groups.clear();
    const int32_t groupCount = matcher.groupCount();
    for (int32_t g = 1; g <= groupCount; ++g) {
        const int32_t start = matcher.start(g, status);
        const int32_t end = matcher.end(g, status);
        match.groups.emplace_back(start, start < 0 ? 0 : end - start);
    }
}

} // namespace

// A matcher from the pool, set on one input; goes back to the pool when done.
class IcuRegex::PooledMatcher
{
public:
    PooledMatcher(const IcuRegex &regex, const QString &text)
        : m_regex(regex)
        , m_input(alias(text))
        , m_matcher(regex.takeMatcher())
    {
        if (m_matcher)
            m_matcher->reset(m_input);
    }
    ~PooledMatcher()
    {
        if (m_matcher) {
            // Drop the alias of the caller's text before it can go away.
            static const icu::UnicodeString empty;
            m_matcher->reset(empty);
            m_regex.returnMatcher(std::move(m_matcher));
        }
    }
    PooledMatcher(const PooledMatcher &) = delete;
    PooledMatcher &operator=(const PooledMatcher &) = delete;

    icu::RegexMatcher *get() const { return m_matcher.get(); }

private:
    const IcuRegex &m_regex;
    const icu::UnicodeString m_input;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

IcuRegex::IcuRegex(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(alias(pattern), 0, parseError, status));
    if (U_SUCCESS(status))
        m_pattern = std::move(compiled);
}

IcuRegex::~IcuRegex() = default;

std::unique_ptr<icu::RegexMatcher> IcuRegex::takeMatcher() const
{
    {
        const std::lock_guard lock(m_poolMutex);
        if (!m_pool.empty()) {
            std::unique_ptr<icu::RegexMatcher> matcher = std::move(m_pool.back());
            m_pool.pop_back();
            return matcher;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(status));
    if (U_FAILURE(status))
        return nullptr;
    return matcher;
}

void IcuRegex::returnMatcher(std::unique_ptr<icu::RegexMatcher> matcher) const
{
    const std::lock_guard lock(m_poolMutex);
    m_pool.push_back(std::move(matcher));
}

std::vector<IcuRegex::Match> IcuRegex::matches(const QString &text) const
{
    std::vector<Match> result;
    if (!m_pattern)
        return result;
    const PooledMatcher matcher(*this, text);
    if (!matcher.get())
        return result;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher.get()->find(status) && U_SUCCESS(status)) {
        Match match;
        readGroups(*matcher.get(), match, status);
        result.push_back(std::move(match));
    }
    return result;
}

bool IcuRegex::firstMatch(const QString &text, Match *match) const
{
    if (!m_pattern)
        return false;
    const PooledMatcher matcher(*this, text);
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher.get() || !matcher.get()->find(status) || U_FAILURE(status))
        return false;
    if (match)
        readGroups(*matcher.get(), *match, status);
    return true;
}

QString IcuRegex::replaceAll(const QString &text, const QString &replacement) const
{
    if (!m_pattern)
        return text;
    const PooledMatcher matcher(*this, text);
    if (!matcher.get())
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString output = matcher.get()->replaceAll(alias(replacement), status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar *>(output.getBuffer()), output.length());
}
