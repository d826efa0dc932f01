#pragma once

#include "scroll/PaceSource.h"
#include "ui/prompter/PaceMap.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTextDocument;
class ScriptView;

// The pace of the script a ScriptView shows, at its reading line: where the speaker's eye
// rests, a couple of lines below the top of the text area. Keeps the script's PaceMap in step
// with the document and its layout (a new script, font or width), so that a pace in words per
// minute holds at any size.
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

    double pointsPerSecond(double wordsPerMinute) const override;
    // Counted from the top of the text while it is at the top: the lines above the reading
    // line have not been read yet then. Further down, from the reading line.
    double secondsLeft(double wordsPerMinute) const override;

    // Builds the map again if the document or its layout changed since the last time; cheap
    // when nothing did.
    void refresh();
    // The map of `document` as laid out now, built where the document was (a long script's
    // takes a while): taken in place of building one when the view shows that document at
    // that width.
    void provide(const QTextDocument *document, std::shared_ptr<const PaceMap> map);

signals:
    // The map was built again.
    void changed();

private:
    ScriptView &m_view;
    PaceMap m_map;
    // Only compared, never read: the preparing thread deletes old documents, so a QPointer to one
    // would be read here while it is cleared there. A new document at the same address with the
    // same width, revision and height lays out alike.
    const QTextDocument *m_document = nullptr;
    double m_textWidth = -1;
    int m_revision = -1;
    double m_height = -1;
    // From provide(); compared only, as m_document.
    const QTextDocument *m_providedDocument = nullptr;
    double m_providedWidth = -1;
    std::shared_ptr<const PaceMap> m_provided;
};
