#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class AppSettings;
class AudioInput;
class AutoScrollController;
class ConfigWindow;
class PrompterWindow;
class VoiceFollowing;

// Connects following the voice to the rest of the app: the settings' switch, microphone and
// model, the prompter's button and its state, the script shown, auto-scroll's controller, the
// settings window once there is one, and hand scrolls that re-seat the follower.
class VoiceControl : public QObject
{
    Q_OBJECT

public:
    // None is owned; all must outlive this.
    VoiceControl(AppSettings &settings, PrompterWindow &prompter, AutoScrollController &autoScroll,
                 QObject *parent = nullptr);
    ~VoiceControl() override;

    const VoiceFollowing &following() const { return *m_following; }
    // The settings window, made when first opened: its switch and voice settings act here, and
    // it lists the microphones through this.
    void attach(ConfigWindow &configWindow);

    // The switch in the prompter, the settings window or on the command line; saved.
    void toggle();
    void setOn(bool on);
    // The text was moved by hand (a wheel, a key, a global gesture) or jumped.
    void movedByHand();

signals:
    void switched(bool on);

private:
    void applySettings();
    void showState();

    AppSettings &m_settings;
    PrompterWindow &m_prompter;
    AutoScrollController &m_autoScroll;
    QPointer<ConfigWindow> m_configWindow;
    std::unique_ptr<VoiceFollowing> m_following;
    // Lists the microphones for the settings window.
    std::unique_ptr<AudioInput> m_devices;
};
