#pragma once

#include <QString>

// Turns an Apple Notes body (an HTML fragment) into the light Markdown the prompter renders:
// line breaks, paragraph and division ends, h1 to h3, bold, italic, list items and six character
// references are converted, every other tag is dropped. Not an HTML parser: a fixed chain of
// replacements over the whole text, then a trim. Pure; safe from any thread.
QString convertHtmlToMarkdown(const QString &html);
