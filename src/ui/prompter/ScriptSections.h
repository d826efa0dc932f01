#pragma once

#include <QString>

#include <vector>

class QTextDocument;

// The sections of a laid-out script: its headings, from the top, each with where its first
// line starts in the view's content (the same coordinates as PaceMap's).
class ScriptSections
{
public:
    struct Section
    {
        QString title;
        int level = 1;
        double top = 0;
    };

    ScriptSections() = default;
    // `sections` from top to bottom.
    explicit ScriptSections(std::vector<Section> sections);
    // The headings of `document` as laid out now, `topInset` below the top of the view's
    // content.
    static ScriptSections fromDocument(const QTextDocument &document, double topInset);

    const std::vector<Section> &sections() const { return m_sections; }
    int count() const { return static_cast<int>(m_sections.size()); }
    bool isEmpty() const { return m_sections.empty(); }

    // A heading this close to a line counts as at it: what a glide leaves of rounding.
    static constexpr double tolerance = 1.0;

    // The section a reading line at `y` is in: the last heading at or above it; -1 above the
    // first heading.
    int indexAt(double y) const;
    // The first heading below `y`; -1 when there is none.
    int nextAfter(double y) const;
    // The last heading above `y`: the start of the section `y` is in, or, at a heading, the
    // one before it. -1 when there is none.
    int previousBefore(double y) const;

private:
    std::vector<Section> m_sections;
};
