#pragma once

#include <QWidget>

// A faint line across the script at the reading line, so that the eye finds its line again
// after looking away. It sits over the script view and lets every click through.
class ReadingLine : public QWidget
{
    Q_OBJECT

public:
    explicit ReadingLine(QWidget *parent);

    static constexpr int thickness = 2;

    // Puts the line `offset` points below the top of the parent, across its width.
    void place(double offset);

protected:
    void paintEvent(QPaintEvent *event) override;
};
