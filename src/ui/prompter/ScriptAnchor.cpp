#include "ui/prompter/ScriptAnchor.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>

namespace {

constexpr const char *firstParagraphName = "cuebrowFirstParagraph";
constexpr const char *topOffsetName = "cuebrowTopOffset";

} // namespace

int ScriptAnchor::firstParagraph(const QTextDocument &document)
{
    return document.property(firstParagraphName).toInt();
}

void ScriptAnchor::setFirstParagraph(QTextDocument &document, int paragraph)
{
    document.setProperty(firstParagraphName, paragraph);
}

double ScriptAnchor::topOffset(const QTextDocument &document)
{
    return document.property(topOffsetName).toDouble();
}

void ScriptAnchor::setTopOffset(QTextDocument &document, double offset)
{
    document.setProperty(topOffsetName, offset);
}

std::optional<ScriptAnchor> ScriptAnchor::at(const QTextDocument &document, double y)
{
    const int count = document.blockCount();
    if (count <= 0 || document.isEmpty())
        return std::nullopt;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // By halves over the block numbers: a hit test walks the blocks one by one.
    int low = 0;
    int high = count - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (layout->blockBoundingRect(document.findBlockByNumber(middle)).top() <= y)
            low = middle;
        else
            high = middle - 1;
    }
    const QRectF rect = layout->blockBoundingRect(document.findBlockByNumber(low));
    const double fraction =
        rect.height() > 0 ? std::clamp((y - rect.top()) / rect.height(), 0.0, 1.0) : 0.0;
    return ScriptAnchor{firstParagraph(document) + low, fraction, std::max(rect.top() - y, 0.0)};
}

std::optional<double> ScriptAnchor::paragraphTop(const QTextDocument &document, int paragraph)
{
    const int number = paragraph - firstParagraph(document);
    if (number < 0 || number >= document.blockCount())
        return std::nullopt;
    return document.documentLayout()->blockBoundingRect(document.findBlockByNumber(number)).top();
}

std::optional<double> ScriptAnchor::positionOf(const QTextDocument &document,
                                               const ScriptAnchor &anchor)
{
    const int number = anchor.paragraph - firstParagraph(document);
    if (number < 0 || number >= document.blockCount())
        return std::nullopt;
    const QRectF rect =
        document.documentLayout()->blockBoundingRect(document.findBlockByNumber(number));
    return rect.top() + anchor.fraction * rect.height() - anchor.above;
}
