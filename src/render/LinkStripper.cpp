#include "render/LinkStripper.h"

namespace LinkStripper {

namespace {

// The first `c` at or after a position, for positions that only grow: every part of the text
// is searched at most once.
class NextOf
{
public:
    NextOf(const QString &text, char16_t c)
        : m_text(text)
        , m_char(c)
    {}

    // -1 when there is none.
    qsizetype from(qsizetype position)
    {
        if (m_found == notSearched || (m_found >= 0 && m_found < position))
            m_found = m_text.indexOf(QChar(m_char), position);
        return m_found;
    }

private:
    static constexpr qsizetype notSearched = -2;
    const QString &m_text;
    const char16_t m_char;
    qsizetype m_found = notSearched;
};

// The shared tail of both patterns: `]` at the first "]" at or after `textStart`, then "(",
// then one or more characters up to the first ")". Returns the index of that ")" and sets
// `closeBracket`; -1 when there is no such tail. `minimumText` is the least length of the text
// between the brackets (1 for links, 0 for images).
qsizetype matchTail(const QString &text, qsizetype textStart, qsizetype minimumText,
                    NextOf &nextBracket, NextOf &nextParen, qsizetype &closeBracket)
{
    // [^\]] takes every character but "]", so the bracketed text can only end at the first "]";
    // backtracking leaves a character that is not "]" where "]" must follow. Likewise for ")".
    closeBracket = nextBracket.from(textStart);
    if (closeBracket < 0 || closeBracket - textStart < minimumText)
        return -1;
    const qsizetype open = closeBracket + 1;
    if (open >= text.size() || text[open] != u'(')
        return -1;
    const qsizetype close = nextParen.from(open + 1);
    if (close < 0 || close - (open + 1) < 1)
        return -1;
    return close;
}

enum class Kind { link, image };

QString strip(const QString &text, Kind kind)
{
    NextOf nextBracket(text, u']');
    NextOf nextParen(text, u')');
    QString result;
    qsizetype copied = 0;
    qsizetype position = 0;
    const qsizetype size = text.size();
    const char16_t lead = kind == Kind::link ? u'[' : u'!';
    while (true) {
        position = text.indexOf(QChar(lead), position);
        if (position < 0)
            break;
        qsizetype textStart = position + 1;
        if (kind == Kind::image) {
            if (textStart >= size || text[textStart] != u'[') {
                ++position;
                continue;
            }
            ++textStart;
        }
        qsizetype closeBracket = 0;
        const qsizetype close = matchTail(text, textStart, kind == Kind::link ? 1 : 0, nextBracket,
                                          nextParen, closeBracket);
        if (close < 0) {
            ++position;
            continue;
        }
        if (result.isNull())
            result.reserve(size);
        result.append(QStringView(text).mid(copied, position - copied));
        if (kind == Kind::link)
            result.append(QStringView(text).mid(textStart, closeBracket - textStart));
        copied = close + 1;
        position = close + 1;
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

} // namespace

QString unwrapLinks(const QString &text)
{
    return strip(text, Kind::link);
}

QString removeImages(const QString &text)
{
    return strip(text, Kind::image);
}

} // namespace LinkStripper
