#pragma once

#include "render/StyledText.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;

// Turns the renderer's styled text into a QTextDocument for the prompter.
// Paragraphs end at "\n", "\r\n", a lone "\r" and U+2029, as in the text system the renderer's
// output is written for; each paragraph takes the paragraph style of its first character.
// An attribute that is absent is left unset, so the document's defaults apply.
class StyledTextDocument
{
public:
    // Replaces the whole content of `document`; also sets its default font (Fonts::defaultFont)
    // and turns its undo stack off, which a read-only script has no use for. `stop`, when given,
    // is asked now and then; once it says true the fill ends early and returns false, leaving a
    // part of the text.
    static bool fill(QTextDocument &document, const StyledText &text,
                     const std::function<bool()> &stop = {});
    // Like fill(), but only the paragraphs that begin before `limit` (at least the first), each
    // formatted as in the whole text, so that they lay out exactly as the start of fill()'s
    // document. Returns where the text left out begins (the text's length when nothing was left
    // out), or nullopt when stopped.
    static std::optional<qsizetype> fillStart(QTextDocument &document, const StyledText &text,
                                              qsizetype limit,
                                              const std::function<bool()> &stop = {});

    // The same for the paragraphs from the one that begins at `from` (a paragraph's start, as
    // paragraphStarts() gives) up to those beginning before `limit`.
    static std::optional<qsizetype> fillRange(QTextDocument &document, const StyledText &text,
                                              qsizetype from, qsizetype limit,
                                              const std::function<bool()> &stop = {});
    // Where each paragraph begins: one per block that fill() makes.
    static std::vector<qsizetype> paragraphStarts(const StyledText &text);

    static QTextCharFormat charFormat(const TextAttributes &attributes);
    static QTextBlockFormat blockFormat(const ParagraphStyle &style);
};
