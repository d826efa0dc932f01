#pragma once

#include <QWidget>

// "Shortcuts": what the keys and the global gestures do; nothing in it is editable.
class ShortcutsSection : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutsSection(QWidget *parent = nullptr);
};
