#include "ui/Theme.h"

#include "ui/Fonts.h"
#include "ui/SystemColors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace Theme {

namespace {

QColor white(double alpha)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// What sets one surface apart from the other; every other role is shared.
struct SurfaceColors
{
    QColor window;
    QColor base;
    QColor toolTipBase;
    QColor button;
    QColor disabledButton;
    QColor disabledText;
    QColor disabledButtonText;
};

SurfaceColors colorsOf(Surface surface)
{
    if (surface == Surface::welcome) {
        return {QColor(36, 36, 38), cardBackground(), cardBackground(),         QColor(72, 72, 76),
                QColor(58, 58, 62), secondaryLabel(), QColor(255, 255, 255, 90)};
    }
    return {QColor(42, 42, 44), QColor(30, 30, 32), QColor(50, 50, 53), QColor(64, 64, 67),
            QColor(64, 64, 67), tertiaryLabel(),    tertiaryLabel()};
}

} // namespace

QColor label()
{
    return white(0.85);
}

QColor secondaryLabel()
{
    return white(0.55);
}

QColor tertiaryLabel()
{
    return white(0.25);
}

QColor separator()
{
    return white(0.12);
}

QColor background(Surface surface)
{
    return colorsOf(surface).window;
}

QColor cardBackground()
{
    return QColor(52, 52, 55);
}

QPalette palette(Surface surface)
{
    const SurfaceColors colors = colorsOf(surface);
    const QColor text = label();
    QPalette palette;
    palette.setColor(QPalette::Window, colors.window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, colors.base);
    palette.setColor(QPalette::AlternateBase, QColor(50, 50, 53));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, colors.button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(70, 70, 74));
    palette.setColor(QPalette::Mid, QColor(50, 50, 53));
    palette.setColor(QPalette::Dark, QColor(24, 24, 26));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, SystemColors::blue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, colors.toolTipBase);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondaryLabel());
    palette.setColor(QPalette::Link, SystemColors::blue());
    palette.setColor(QPalette::Disabled, QPalette::Button, colors.disabledButton);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colors.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, colors.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colors.disabledButtonText);
    return palette;
}

QFont systemFont(double size, FontDescriptor::Weight weight)
{
    return Fonts::font(FontDescriptor::system(size, weight));
}

QFont monospaceFont(double size, FontDescriptor::Weight weight)
{
    return Fonts::font({FontDescriptor::Role::Monospace, size, weight, false});
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void dressPopupList(QComboBox *popup, Surface surface)
{
    popup->view()->setPalette(palette(surface));
    popup->view()->window()->setPalette(palette(surface));
}

void dressSheet(QWidget *sheet, Surface surface)
{
    sheet->setPalette(palette(surface));
    sheet->setFont(systemFont(13));
}

} // namespace Theme
