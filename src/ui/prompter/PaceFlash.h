#pragma once

#include <QLabel>
#include <QTimer>

// The pace, large in the middle of the script for a moment after each change, so that the
// speaker sees what a key did without looking away from the text for long.
class PaceFlash : public QLabel
{
    Q_OBJECT

public:
    explicit PaceFlash(QWidget *parent);

    static constexpr int shownMs = 1200;

    // Shows "`wordsPerMinute` wpm" over the middle of the parent; a new one restarts the time.
    void flash(int wordsPerMinute);

private:
    void place();

    QTimer m_hide;
};
