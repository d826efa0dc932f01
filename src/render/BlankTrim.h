#pragma once

#include <QChar>
#include <QString>

// Tabs and the space separators trimmed from both ends of a text; line breaks, "\r" included,
// are kept (QString::trimmed() would take them too).
namespace BlankTrim {

inline bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

inline QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return (begin == 0 && end == text.size()) ? text : text.mid(begin, end - begin);
}

} // namespace BlankTrim
