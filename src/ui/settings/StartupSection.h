#pragma once

#include <QString>
#include <QWidget>

class ToggleSwitch;

// "Start Cuebrow when I log in": the session's autostart entry, the same one that
// `cuebrow --autostart on|off` makes and removes.
class StartupSection : public QWidget
{
    Q_OBJECT

public:
    explicit StartupSection(QWidget *parent = nullptr);

    // Shows whether the entry is there now; it may have been made or removed elsewhere.
    void refresh();

private:
    void switched(bool on);

    ToggleSwitch *m_toggle = nullptr;
};
