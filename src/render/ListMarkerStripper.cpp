#include "render/ListMarkerStripper.h"

#include <unicode/uchar.h>

namespace ListMarkerStripper {

namespace {

// ICU's \s: the White_Space property. Every such character is in the Basic Multilingual Plane.
bool isRegexSpace(char16_t c)
{
    return u_isUWhiteSpace(c);
}

bool isLineTerminator(char16_t c)
{
    return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isLineStart(const QString &text, qsizetype position)
{
    if (position == 0)
        return true;
    const char16_t before = text[position - 1].unicode();
    if (!isLineTerminator(before))
        return false;
    // "\r\n" is one line end: no line starts between its two characters.
    return !(before == u'\r' && position < text.size() && text[position].unicode() == u'\n');
}

qsizetype skipSpaces(const QString &text, qsizetype position)
{
    while (position < text.size() && isRegexSpace(text[position].unicode()))
        ++position;
    return position;
}

// Past a run of \p{Nd} code points (digits outside the BMP come as surrogate pairs).
qsizetype skipDigits(const QString &text, qsizetype position)
{
    while (position < text.size()) {
        char32_t c = text[position].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && position + 1 < text.size() &&
            text[position + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[position], text[position + 1]);
            width = 2;
        }
        if (u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER)
            break;
        position += width;
    }
    return position;
}

// The end of the marker and the spaces after it, when one starts at `afterSpaces`; else -1.
qsizetype markerEnd(const QString &text, qsizetype afterSpaces, Marker marker)
{
    qsizetype position = afterSpaces;
    if (marker == Marker::bullet) {
        if (position >= text.size())
            return -1;
        const char16_t c = text[position].unicode();
        if (c != u'-' && c != u'*' && c != u'+')
            return -1;
        ++position;
    } else {
        const qsizetype digitsEnd = skipDigits(text, position);
        if (digitsEnd == position || digitsEnd >= text.size() || text[digitsEnd] != u'.')
            return -1;
        position = digitsEnd + 1;
    }
    const qsizetype end = skipSpaces(text, position);
    return end > position ? end : -1;
}

} // namespace

QString strip(const QString &text, Marker marker)
{
    QString result;
    qsizetype copied = 0;
    qsizetype position = 0;
    const qsizetype size = text.size();
    while (position < size) {
        if (!isLineStart(text, position)) {
            ++position;
            continue;
        }
        const qsizetype afterSpaces = skipSpaces(text, position);
        const qsizetype end = markerEnd(text, afterSpaces, marker);
        if (end < 0) {
            // Every later line start inside this run of spaces reaches the same first
            // non-space and fails the same way.
            position = afterSpaces + 1;
            continue;
        }
        if (result.isNull())
            result.reserve(size);
        result.append(QStringView(text).mid(copied, position - copied));
        copied = end;
        position = end;
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

} // namespace ListMarkerStripper
