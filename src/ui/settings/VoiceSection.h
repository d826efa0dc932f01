#pragma once

#include "platform/AudioInput.h"

#include <QWidget>

#include <functional>
#include <vector>

class AppSettings;
class QComboBox;
class ToggleSwitch;

// Following the voice: the switch and the microphone it listens to, each written into the
// settings and saved at once.
class VoiceSection : public QWidget
{
    Q_OBJECT

public:
    using DeviceLister = std::function<std::vector<AudioInput::Device>()>;

    explicit VoiceSection(AppSettings &settings, QWidget *parent = nullptr);

    // Where the list of microphones comes from; without one it offers only the default.
    void setDeviceLister(DeviceLister lister);
    // Reloads the controls from the settings, and the list of microphones.
    void refresh();

signals:
    // The user switched following on or off.
    void followVoiceSwitched(bool on);
    // The user chose another microphone.
    void voiceSettingsEdited();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The microphones are asked for only while the row shows: asking opens a connection to
    // the sound server, which a launch with the settings closed has no need of.
    void rebuildDevicePopup();
    void deviceChosen(int index);

    AppSettings &m_settings;
    DeviceLister m_lister;
    ToggleSwitch *m_toggle = nullptr;
    QComboBox *m_devicePopup = nullptr;
};
