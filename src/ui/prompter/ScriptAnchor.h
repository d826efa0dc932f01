#pragma once

#include <optional>

class QTextDocument;

// A place in a script that outlives its layout: a paragraph and how far into it, as a fraction
// of its height. A new width or font moves every line; the reader's place is kept by finding
// the same paragraph in the new layout, not the same pixel.
//
// A document may hold a part of the script only (a re-layout shown around the reading position
// first); its first block is then the script's paragraph firstParagraph(), and the blocks sit
// below a top offset that stands for the paragraphs left out (topOffset()).
struct ScriptAnchor
{
    int paragraph = 0;
    double fraction = 0;
    // How far above the paragraph's top, where that is above the first paragraph (the view's
    // inset at the beginning of the text).
    double above = 0;

    // The anchor at document coordinate `y` (ScriptView's position less its inset); none for an
    // empty document.
    static std::optional<ScriptAnchor> at(const QTextDocument &document, double y);
    // The document coordinate of `anchor` in `document` as laid out now; none when the document
    // does not hold its paragraph.
    static std::optional<double> positionOf(const QTextDocument &document,
                                            const ScriptAnchor &anchor);
    // The top of the script's paragraph `paragraph` in `document`; none when not held.
    static std::optional<double> paragraphTop(const QTextDocument &document, int paragraph);

    static int firstParagraph(const QTextDocument &document);
    static void setFirstParagraph(QTextDocument &document, int paragraph);
    static double topOffset(const QTextDocument &document);
    static void setTopOffset(QTextDocument &document, double offset);
};
