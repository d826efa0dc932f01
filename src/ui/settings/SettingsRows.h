#pragma once

#include <QString>

class FractionalSlider;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The pieces every section of the settings window is built from, so that the column's rows
// line up and read alike.
namespace SettingsRows {

// Every row is as wide as the column.
inline constexpr int columnWidth = 280;

// A horizontal box of fixed width (none for 0).
QWidget *makeRow(int spacing, int width = columnWidth);
QHBoxLayout *rowLayout(QWidget *row);
QPushButton *makeSmallButton(const QString &title, const char *name);
QLabel *makeSectionHeader(const QString &title);
QWidget *makeSeparator();
// A setting's name on the left, its value right-aligned in `*valueLabel` (if asked for).
QWidget *makeSliderRow(const QString &label, const QString &value, QLabel **valueLabel,
                       bool fixedWidth = true);
FractionalSlider *makeSlider(double initial, double minimum, double maximum, const char *name);

} // namespace SettingsRows
