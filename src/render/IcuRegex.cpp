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

} // namespace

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

std::vector<IcuRegex::Match> IcuRegex::matches(const QString &text) const
{
    std::vector<Match> result;
    if (!m_pattern)
        return result;
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return result;
    const int32_t groupCount = matcher->groupCount();
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        match.start = matcher->start(status);
        match.length = matcher->end(status) - match.start;
        for (int32_t g = 1; g <= groupCount; ++g) {
            const int32_t start = matcher->start(g, status);
            const int32_t end = matcher->end(g, status);
            match.groups.emplace_back(start, start < 0 ? 0 : end - start);
        }
        result.push_back(std::move(match));
    }
    return result;
}

bool IcuRegex::firstMatch(const QString &text, Match *match) const
{
    if (!m_pattern)
        return false;
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
        return false;
    if (match) {
        match->start = matcher->start(status);
        match->length = matcher->end(status) - match->start;
        match->groups.clear();
        for (int32_t g = 1; g <= matcher->groupCount(); ++g) {
            const int32_t start = matcher->start(g, status);
            const int32_t end = matcher->end(g, status);
            match->groups.emplace_back(start, start < 0 ? 0 : end - start);
        }
    }
    return true;
}

QString IcuRegex::replaceAll(const QString &text, const QString &replacement) const
{
    if (!m_pattern)
        return text;
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString output = matcher->replaceAll(alias(replacement), status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar *>(output.getBuffer()), output.length());
}
