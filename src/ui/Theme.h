#pragma once

#include "render/StyledText.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// The one dark appearance of every Cuebrow window: the text colours, the fonts and the palettes
// of the two surfaces (the settings window's panel and the welcome window with its cards).
namespace Theme {

enum class Surface { settings, welcome };

// Text on a dark surface: white at three strengths, and the hairline between groups.
QColor label();
QColor secondaryLabel();
QColor tertiaryLabel();
QColor separator();

QColor background(Surface surface);
// The welcome window's cards and rows, which stand out a little from its background.
QColor cardBackground();
QPalette palette(Surface surface);

QFont systemFont(double size, FontDescriptor::Weight weight = FontDescriptor::Weight::Regular);
QFont monospaceFont(double size, FontDescriptor::Weight weight = FontDescriptor::Weight::Regular);

// Colours a widget's own text (labels and text buttons) and nothing else of its palette.
void setTextColor(QWidget *widget, const QColor &color);
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color,
                  QWidget *parent = nullptr);

// Pop-up lists and sheets are windows of their own, which take neither palette nor font from
// the window they open in.
void dressPopupList(QComboBox *popup, Surface surface);
void dressSheet(QWidget *sheet, Surface surface);

} // namespace Theme
