#include "ui/prompter/ReadingLine.h"

#include <QPainter>

#include <cmath>

ReadingLine::ReadingLine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("prompter_readingLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void ReadingLine::place(double offset)
{
    const QWidget *area = parentWidget();
    setGeometry(0, int(std::lround(offset)) - thickness / 2, area->width(), thickness);
}

void ReadingLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Faint over the text, and a little stronger at the left edge, where the eye comes back.
    painter.fillRect(rect(), QColor(255, 255, 255, 28));
    painter.fillRect(QRect(0, 0, 12, height()), QColor(255, 214, 10, 150));
}
