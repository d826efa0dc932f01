#pragma once

#include "ui/prompter/RowBlend.h"
#include "ui/prompter/StripCache.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The prompter's text area. It draws a QTextDocument that others build, and moves it by
// fractions of a pixel, so a slow auto-scroll glides on every frame instead of jumping one
// pixel now and then.
//
// The document is rendered once into opaque images at the device pixel ratio, in strips made
// on demand and dropped once far from the view. Each frame blits the whole-pixel slice at the
// position's device row, then the slice one row further at an opacity equal to the fraction:
// a linear blend between the two neighbouring pixel positions ("two-slice blend"). Painting
// the document live at a fractional offset would re-shape text every frame and still snap,
// and Qt snaps a fractionally placed image to whole pixels.
//
// Where all of the view is repainted into a 32-bit image at whole-pixel placement (the
// backing store), the blend is written into it directly, one pass per row from the two source
// rows, without a painter: auto-scroll repaints every frame, and beginning a painter on the
// view and the two passes through it cost more than the blend itself. Anything else takes the
// two slices.
//
// Where the platform can show frames without the backing store (X11 with shared memory), the
// view is a native window and each move of the scroll position writes the blend into one of
// a few shared images and shows it at once: the backing store's repaint waits for the server
// every frame. Everything else (first paint, changes, overlays, grabs) still paints through
// Qt, whose paint of the view is the same picture.
class DirectFrames;

class ScriptView : public QWidget
{
    Q_OBJECT

public:
    explicit ScriptView(QWidget *parent = nullptr);
    ~ScriptView() override;

    // Space between the view's edges and the text, as the text container's inset; the
    // horizontal side also keeps the usual line-fragment padding of 5.
    static constexpr double horizontalInset = 15;
    static constexpr double verticalInset = 10;
    static constexpr double lineFragmentPadding = 5;
    // One wheel notch without precise deltas scrolls three of these.
    static constexpr double wheelLineStep = 20;
    // A document of up to this many characters is laid out again here when the width changes,
    // in a few milliseconds; a longer one keeps its layout, clipped or padded, until one laid
    // out at the new width replaces it (layoutOutdated()).
    static constexpr int relayoutLimit = 4096;

    // Takes ownership of `document` (it becomes a child of the view) and deletes the one shown
    // before. The view owns the document's layout geometry: it sets its text width (but see
    // relayoutLimit) and a zero document margin. The scroll position is kept, as far as the new
    // document allows. A document already given prepareDocument() at the view's text width, and
    // laid out there, is shown without any layout on this thread.
    // Strips rendered for the view's geometry are taken, so that its first frame renders none.
    void setDocument(QTextDocument *document, StripCache::Strips strips);
    void setDocument(QTextDocument *document);
    // Gives `document` the view's layout geometry for a text width of `width`; touches only
    // what differs, since each change lays the whole document out again. Any thread that owns
    // the document.
    static void prepareDocument(QTextDocument &document, double width);
    // What strips are rendered for now, as far as the main thread can tell before a paint.
    StripCache::Geometry stripGeometry() const;
    // Strip `index` of `document`, laid out for this view: any thread that owns the document.
    static QImage renderStrip(const QTextDocument &document, int index,
                              const StripCache::Geometry &geometry);
    // Takes the documents the view lets go of, instead of deleting them here: a long script's
    // document takes a while to delete. Given an object without parent, living on this thread.
    std::function<void(QTextDocument *)> retireDocument;
    // True while something drawn over the view shows (an overlay scroll bar): moves then
    // repaint through Qt, which draws it on top.
    std::function<bool()> overlayShowing;
    QTextDocument *document() const { return m_document; }

    // Colour of text whose format sets none.
    void setDefaultTextColor(const QColor &color);
    // Must be opaque: strips are opaque images.
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    // Distance in points from the document's top to the view's top; 0 at the beginning.
    double scrollPosition() const { return m_position; }
    // Clamped to [0, scrollLimit()].
    void setScrollPosition(double position);
    // max(documentHeight() − view height, 0): the document's bottom at the view's bottom.
    double maximumScrollPosition() const;
    // How far the text may move: maximumScrollPosition(), or the scroll end where that is
    // further.
    double scrollLimit() const { return std::max(maximumScrollPosition(), m_scrollEnd); }
    // Lets the text move on past maximumScrollPosition() up to `position` (the last line at
    // the reading line, say); 0 for none.
    void setScrollEnd(double position);
    // The laid-out text plus the vertical insets; 0 without a document.
    double documentHeight() const;
    // What documentHeight() is for `document` as laid out now.
    static double documentHeight(const QTextDocument &document);
    // The width the text is laid out in.
    double textWidth() const;

    // Strips held in memory now.
    int cachedStripCount() const { return m_strips.size(); }

    using Ink = RowBlend::Ink;
    // What a direct frame puts on screen, when the window shows rows of ink `shown` and the
    // new frame's rows hold `written`: runs of rows where either has ink, each as wide as the
    // ink in any of its rows. Rows of background in both look the same already.
    static std::vector<QRect> changedAreas(const std::vector<Ink> &shown,
                                           const std::vector<Ink> &written);

signals:
    void scrollPositionChanged(double position);
    // The document's height, the view's height or the scroll end changed.
    void scrollRangeChanged(double scrollLimit);
    // A plain wheel or trackpad gesture moved the text (not the auto-scroll).
    void userScrolled();
    // The document shown is laid out at another width than the view's and too long to lay out
    // again here: it wants replacing by one laid out at textWidth().
    void layoutOutdated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Whether a new width is given to `document` here rather than waited for.
    static bool laysOutHere(const QTextDocument &document);
    struct Placement
    {
        qint64 row;
        double fraction;
        int weight;
        int rows;
    };
    void invalidate();
    // Shows a new position: directly where it can, else by a repaint.
    void showMoved();
    bool presentDirectly();
    // Has the strips rendered for the view's geometry at `dpr`, dropping any others.
    void useStripGeometry(qreal dpr);
    // The width strips are rendered at: the view's, or that of a long document's old layout.
    int stripWidth() const;
    Placement placement(qreal dpr) const;
    // Keeps the strips around the painted rows and renders their neighbours ahead.
    void painted(const Placement &at);
    void syncRange();
    // Draws up to `rows` device rows from `firstRow` on; returns how many the text had.
    int drawSlice(QPainter &painter, qint64 firstRow, int rows, qreal dpr);
    // Writes the blend of device rows `firstRow` and `firstRow + 1` on, at `weight` / 32768 of
    // the second, straight into `device` with the view's top left at `origin` (device pixels);
    // false when the device is not an image it can write so. With `shown` (the ink of each
    // view row as on screen), rows of background that show background already are left
    // unwritten. `written`, if given, gets each view row's ink, in the image's columns.
    bool blendIntoImage(QPaintDevice *device, QPointF origin, qint64 firstRow, int weight, int rows,
                        qreal dpr, const std::vector<Ink> *shown = nullptr,
                        std::vector<Ink> *written = nullptr);
    void prefetch();
    int stripCount(qreal dpr) const;

    QPointer<QTextDocument> m_document;
    QColor m_textColor{Qt::white};
    QColor m_background{Qt::black};
    double m_position = 0;
    double m_lastMaximum = 0;
    double m_scrollEnd = 0;
    StripCache m_strips;
    // Renders the strips around the last painted view ahead, while the event loop is idle.
    QTimer m_prefetch;
    // Edits made in one go (clear, then insert) must not clamp the position to the empty
    // document in between; the range is checked once they are done.
    QTimer m_rangeCheck;
    std::unique_ptr<DirectFrames> m_frames;
    bool m_framesTried = false;
    // The ink of each row of the last direct frame, as the window shows it; empty when unknown.
    std::vector<Ink> m_shownInks;
    // The frame being drawn's, swapped with the shown ones once it is shown.
    std::vector<Ink> m_frameInks;
};
