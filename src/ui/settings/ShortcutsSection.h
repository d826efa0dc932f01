#pragma once

#include <QWidget>

// "Shortcuts": what the keys and the global gestures do; nothing in it is editable.
class ShortcutsSection : public QWidget
{
    Q_OBJECT

public:
    // `anyAppSwitch`, if given, ends the "Works from any app:" row (the presenter remote's).
    explicit ShortcutsSection(QWidget *anyAppSwitch = nullptr, QWidget *parent = nullptr);
};
