#pragma once

#include "render/MarkdownRenderer.h"
#include "ui/prompter/StyledTextDocument.h"

#include <QString>
#include <QTextDocument>

#include <memory>
#include <vector>

// Scripts of the shapes a pace must hold over, and their documents as the prompter lays them out.
namespace ScriptShapes {

inline QString repeated(const QString &part, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += part.arg(i + 1);
    return text;
}

struct Shape
{
    const char *name;
    QString markdown;
};

inline std::vector<Shape> shapes()
{
    const QString sentence =
        QStringLiteral("We set out to build a tool that helps people speak clearly to a camera. ");
    return {
        {"dense prose", repeated(sentence.repeated(6) + QStringLiteral("Part %1.\n\n"), 30)},
        {"heading-heavy", repeated(QStringLiteral("# Section %1\n\n## A short subtitle\n\n") +
                                       sentence + QStringLiteral("\n\n"),
                                   40)},
        {"long lists", repeated(QStringLiteral("- Item %1 of the list, with a few words\n"), 200)},
        {"code", repeated(QStringLiteral("```\nlet value%1 = compute(input, 42);\nreturn "
                                         "value;\n```\n\nThen we explain it in words.\n\n"),
                          60)},
    };
}

// The document the prompter would show, laid out `width` wide.
inline std::unique_ptr<QTextDocument> laidOut(const QString &markdown, double fontSize,
                                              double width)
{
    auto document = std::make_unique<QTextDocument>();
    StyledTextDocument::fill(*document,
                             MarkdownRenderer(fontSize, {0.82, 0.71, 0.55, 1}).render(markdown));
    document->setDocumentMargin(0);
    document->setTextWidth(width);
    return document;
}

} // namespace ScriptShapes
