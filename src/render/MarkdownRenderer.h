#pragma once

#include <QString>

// Turns a Markdown script into styled text for the prompter, and counts the words a reader says.
class MarkdownRenderer
{
public:
    // The words of a raw script once its Markdown markers are stripped. Pure; any thread.
    static qint64 wordCount(const QString &text);
};
