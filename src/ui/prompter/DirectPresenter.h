#pragma once

#include "ui/prompter/RowBlend.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class DirectFrames;
class QWidget;

// Shows a widget's frames straight in its native window, bypassing the backing store, whose
// repaint waits for the display server every frame (DirectFrames; X11 with shared memory).
// It keeps the ink of each row the window shows, so a frame puts on screen only the rows where
// text was or is. Where the platform has no such frames, ready() never answers and the widget
// paints through Qt as usual.
class DirectPresenter : public QObject
{
    Q_OBJECT

public:
    using Ink = RowBlend::Ink;

    // Makes `view` a native window where direct frames are supported; only the view: Qt would
    // make its siblings native too, to keep their stacking, but none overlaps it.
    explicit DirectPresenter(QWidget *view);
    ~DirectPresenter() override;

    // The window's device pixel ratio when a frame can be shown now (the view is native,
    // visible and exposed, and frames could be had for it); none otherwise.
    std::optional<qreal> ready();
    // The image to draw the next frame in, `size` device pixels at the ratio ready() gave; null
    // when none can be had.
    QImage *beginFrame(QSize size);
    // The ink of each row as the window shows it, when known for a frame of `rows` rows.
    const std::vector<Ink> *shownInks(int rows) const;
    // Where the frame being drawn records its ink per row, in the image's columns.
    std::vector<Ink> *frameInks() { return &m_frameInks; }
    // Shows the frame begun last: only the rows that changed where what is shown is known,
    // else all of it.
    void present();
    // What the window shows is not known any more (a paint through Qt, new strips): the next
    // frame is shown whole.
    void forget() { m_shownInks.clear(); }

    // What a direct frame puts on screen, when the window shows rows of ink `shown` and the
    // new frame's rows hold `written`: runs of rows where either has ink, each as wide as the
    // ink in any of its rows. Rows of background in both look the same already.
    static std::vector<QRect> changedAreas(const std::vector<Ink> &shown,
                                           const std::vector<Ink> &written);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    std::unique_ptr<DirectFrames> m_frames;
    bool m_framesTried = false;
    qreal m_dpr = 1;
    // The ink of each row of the last direct frame, as the window shows it; empty when unknown.
    std::vector<Ink> m_shownInks;
    // The frame being drawn's, swapped with the shown ones once it is shown.
    std::vector<Ink> m_frameInks;
};
