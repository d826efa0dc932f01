#include "ui/prompter/ScriptSections.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

ScriptSections::ScriptSections(std::vector<Section> sections)
    : m_sections(std::move(sections))
{}

ScriptSections ScriptSections::fromDocument(const QTextDocument &document, double topInset)
{
    std::vector<Section> sections;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level <= 0)
            continue;
        const QString title = block.text().simplified();
        const QTextLayout *textLayout = block.layout();
        // An empty heading ("#" and blanks) has nothing to read and is no section.
        if (title.isEmpty() || !textLayout || textLayout->lineCount() == 0)
            continue;
        const double top =
            topInset + layout->blockBoundingRect(block).top() + textLayout->lineAt(0).y();
        sections.push_back({title, level, top});
    }
    return ScriptSections(std::move(sections));
}

int ScriptSections::indexAt(double y) const
{
    const auto after =
        std::upper_bound(m_sections.begin(), m_sections.end(), y + tolerance,
                         [](double value, const Section &section) { return value < section.top; });
    return static_cast<int>(after - m_sections.begin()) - 1;
}

int ScriptSections::nextAfter(double y) const
{
    const int index = indexAt(y) + 1;
    return index < count() ? index : -1;
}

int ScriptSections::previousBefore(double y) const
{
    const auto at =
        std::lower_bound(m_sections.begin(), m_sections.end(), y - tolerance,
                         [](const Section &section, double value) { return section.top < value; });
    return static_cast<int>(at - m_sections.begin()) - 1;
}
