#pragma once

#include "scroll/PaceSource.h"
#include "ui/prompter/PaceMap.h"
#include "ui/prompter/ScriptSections.h"

#include <QObject>
#include <QPointer>

class QTextDocument;
class ScriptView;

// The pace of the script a ScriptView shows, at its reading line: where the speaker's eye
// rests, a couple of lines below the top of the text area. Keeps the script's PaceMap and its
// sections in step with the document and its layout (a new script, font or width), so that a
// pace in words per minute holds at any size and a heading is found where it is drawn.
class ReadingPace : public QObject, public PaceSource
{
    Q_OBJECT

public:
    explicit ReadingPace(ScriptView &view, QObject *parent = nullptr);

    // Lines of the script's usual height between the text's top edge and the reading line,
    // which never lies lower than a third of the text area.
    static constexpr double readingLineLines = 2;

    // The reading line in the document's coordinates (ScriptView::scrollPosition() plus its
    // distance below the view's top).
    double readingLine() const;
    // Its distance below the view's top.
    double readingLineOffset() const;
    const PaceMap &map() const { return m_map; }
    const ScriptSections &sections() const { return m_sections; }
    // The section the reading line is in; -1 above the first heading or without headings.
    int currentSection() const { return m_currentSection; }
    // The scroll position that puts the document's `y` at the reading line, 0 at the least.
    double scrollPositionFor(double y) const;
    // Where the script ends: the scroll position with its last line just above the reading
    // line; 0 without words.
    double endPosition() const;

    double pointsPerSecond(double wordsPerMinute) const override;
    // Counted from the top of the text while it is at the top: the lines above the reading
    // line have not been read yet then. Further down, from the reading line.
    double secondsLeft(double wordsPerMinute) const override;

    // Builds the map again if the document or its layout changed since the last time; cheap
    // when nothing did.
    void refresh();
    // Takes the map and sections of `document`, built where it was laid out (its text width,
    // revision and height as now), so that the refresh for it has nothing to build. The next
    // refresh announces them.
    void adopt(const QTextDocument &document, PaceMap map, ScriptSections sections);

signals:
    // The map and the sections were built again.
    void changed();
    // The reading line moved into another section (-1: above the first heading).
    void currentSectionChanged(int index);

private:
    void followReadingLine();

    ScriptView &m_view;
    PaceMap m_map;
    ScriptSections m_sections;
    int m_currentSection = -1;
    bool m_unannounced = false;
    // Only compared, never read: the preparing thread deletes old documents, so a QPointer to one
    // would be read here while it is cleared there. A new document at the same address with the
    // same width, revision and height lays out alike.
    const QTextDocument *m_document = nullptr;
    double m_textWidth = -1;
    int m_revision = -1;
    double m_height = -1;
};
