#pragma once

#include <QWidget>

class AppSettings;
class ToggleSwitch;

// The "Presenter remote" switch: whether the keys that presenter remotes and pedals send (Page
// Down, Page Up, B, period) steer the prompter from every application. Off by default: while on, no
// other program gets those keys.
class RemoteSection : public QWidget
{
    Q_OBJECT

public:
    explicit RemoteSection(AppSettings &settings, QWidget *parent = nullptr);

    // Shows the setting as it is now.
    void refresh();

signals:
    // The user switched the presenter remote on or off (saved already).
    void presenterRemoteSwitched(bool on);

private:
    void switched(bool on);

    AppSettings &m_settings;
    ToggleSwitch *m_toggle = nullptr;
};
