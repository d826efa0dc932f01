#include "sources/ScriptWords.h"

#include "render/MarkdownRenderer.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/obsidian/ObsidianSource.h"

namespace ScriptWords {

bool isHint(const QString &text)
{
    return text == QLatin1String(ClipboardSource::placeholder) ||
           text == QString::fromUtf8(ObsidianSource::placeholderText);
}

qint64 count(const QString &text)
{
    return isHint(text) ? 0 : MarkdownRenderer::wordCount(text);
}

} // namespace ScriptWords
