#include "ui/settings/SettingsRows.h"

#include "ui/controls/FractionalSlider.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace SettingsRows {

QWidget *makeRow(int spacing, int width)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (width > 0)
        row->setFixedWidth(width);
    return row;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    return static_cast<QHBoxLayout *>(row->layout());
}

QPushButton *makeSmallButton(const QString &title, const char *name)
{
    auto *button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(Theme::systemFont(11));
    button->setAutoDefault(false);
    return button;
}

QLabel *makeSectionHeader(const QString &title)
{
    return Theme::makeLabel(title, Theme::systemFont(13, FontDescriptor::Weight::Semibold),
                            Theme::label());
}

QWidget *makeSeparator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedSize(columnWidth, 1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::separator());
    line->setPalette(palette);
    line->setFrameShape(QFrame::NoFrame);
    return line;
}

QWidget *makeSliderRow(const QString &label, const QString &value, QLabel **valueLabel,
                       bool fixedWidth)
{
    QWidget *row = makeRow(4, fixedWidth ? columnWidth : 0);
    rowLayout(row)->addWidget(Theme::makeLabel(label, Theme::systemFont(13), Theme::label()));
    rowLayout(row)->addSpacing(4);
    rowLayout(row)->addStretch(1);
    // Right-aligned, so a changing digit moves only the text's left end. (Qt 6.4 cannot ask
    // the face for its tabular digits.)
    QLabel *valueText = Theme::makeLabel(value, Theme::systemFont(13), Theme::secondaryLabel());
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowLayout(row)->addWidget(valueText);
    if (valueLabel)
        *valueLabel = valueText;
    return row;
}

FractionalSlider *makeSlider(double initial, double minimum, double maximum, const char *name)
{
    auto *slider = new FractionalSlider(initial, minimum, maximum);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setFixedWidth(260);
    return slider;
}

} // namespace SettingsRows
