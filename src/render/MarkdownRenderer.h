#pragma once

#include "render/StyledText.h"

#include <QString>

#include <optional>

// Turns a Markdown script into styled text for the prompter, and counts the words a reader says.
// Line by line: each line is one block (heading, bullet, task, numbered item, quote, rule, code
// line or paragraph); blocks never nest and lines never merge. Stateless between calls.
class MarkdownRenderer
{
public:
    MarkdownRenderer(double fontSize, const Rgba &textColor);

    // The whole script, rendered anew.
    StyledText render(const QString &markdown) const;
    // One line that is not inside a fenced code block.
    StyledText processLine(const QString &line) const;

    // One block each; none ends in a line break except renderCodeBlock.
    StyledText renderHeader(const QString &text, int level) const;
    StyledText renderBulletItem(const QString &text, const QString &indent) const;
    StyledText renderTaskItem(const QString &text, bool checked, const QString &indent) const;
    StyledText renderNumberedItem(const QString &text, const QString &number,
                                  const QString &indent) const;
    StyledText renderBlockquote(const QString &text) const;
    // The code lines joined with "\n"; shown verbatim, followed by an unstyled "\n".
    StyledText renderCodeBlock(const QString &code) const;
    StyledText renderHorizontalRule() const;

    // Bold, italic, inline code and strike-through spans of one block's text. An absent font or
    // colour means the renderer's own.
    StyledText applyInlineFormatting(const QString &text,
                                     const std::optional<FontDescriptor> &baseFont = std::nullopt,
                                     const std::optional<Rgba> &baseColor = std::nullopt) const;

    // Every font this renderer sets is its font size plus a constant, so a script rendered at
    // one size becomes the one rendered at another by moving its fonts (withFontsLarger), as
    // far as the sums are exact: for sizes in quarter points, which every size here is.
    static bool resizesExactly(double fontSize, double otherSize);

    const FontDescriptor &baseFont() const { return m_baseFont; }
    const Rgba &textColor() const { return m_textColor; }
    double fontSize() const { return m_fontSize; }

    // The words of a raw script once its Markdown markers are stripped. Pure; any thread.
    static qint64 wordCount(const QString &text);

private:
    // Removes the span markers in place; each span keeps the attributes of its opening marker.
    static void cleanMarkdownSyntax(StyledText &text);

    FontDescriptor m_baseFont;
    Rgba m_textColor;
    double m_fontSize;
};
