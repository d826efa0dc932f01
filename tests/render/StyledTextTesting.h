#pragma once

#include "render/StyledText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failure messages for styled text, and a check of its runs as (text, attributes) in
// order, whose ranges follow from the texts.

inline void PrintTo(const FontDescriptor &f, std::ostream *os)
{
    static const char *const weights[] = {"regular", "medium", "semibold", "bold"};
    *os << (f.role == FontDescriptor::Role::System ? "system " : "mono ") << f.pointSize << ' '
        << weights[static_cast<int>(f.weight)] << (f.italic ? " italic" : "");
}

inline void PrintTo(const Rgba &c, std::ostream *os)
{
    *os << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ')';
}

inline void PrintTo(const ParagraphStyle &p, std::ostream *os)
{
    *os << "para(first " << p.firstLineHeadIndent << ", head " << p.headIndent << ", tail "
        << p.tailIndent << ", before " << p.paragraphSpacingBefore << ", after "
        << p.paragraphSpacing << ", align " << static_cast<int>(p.alignment) << ", heading "
        << p.headingLevel << ')';
}

inline void PrintTo(const TextAttributes &a, std::ostream *os)
{
    if (a.isEmpty()) {
        *os << "{none}";
        return;
    }
    *os << '{';
    if (a.font) {
        *os << "font ";
        PrintTo(*a.font, os);
        *os << "; ";
    }
    if (a.foregroundColor) {
        *os << "fg ";
        PrintTo(*a.foregroundColor, os);
        *os << "; ";
    }
    if (a.backgroundColor) {
        *os << "bg ";
        PrintTo(*a.backgroundColor, os);
        *os << "; ";
    }
    if (a.paragraphStyle) {
        PrintTo(*a.paragraphStyle, os);
        *os << "; ";
    }
    if (a.strikethroughStyle)
        *os << "strike " << *a.strikethroughStyle;
    *os << '}';
}

inline void PrintTo(const TextRun &r, std::ostream *os)
{
    *os << '[' << r.start << ", +" << r.length << ") ";
    PrintTo(r.attributes, os);
}

struct ExpectedRun
{
    ExpectedRun(const char16_t *text, const TextAttributes &attributes)
        : text(QString::fromUtf16(text))
        , attributes(attributes)
    {}
    ExpectedRun(const QString &text, const TextAttributes &attributes)
        : text(text)
        , attributes(attributes)
    {}

    QString text;
    TextAttributes attributes;
};

inline void expectRuns(const StyledText &actual, const std::vector<ExpectedRun> &expected)
{
    QString wholeText;
    std::vector<TextRun> expectedRuns;
    for (const ExpectedRun &run : expected) {
        expectedRuns.push_back({wholeText.size(), run.text.size(), run.attributes});
        wholeText += run.text;
    }
    EXPECT_EQ(actual.text().toStdString(), wholeText.toStdString());
    EXPECT_EQ(actual.runs(), expectedRuns);
}
