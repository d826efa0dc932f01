#include "ui/settings/VoiceSection.h"

#include "settings/AppSettings.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace SettingsRows;

VoiceSection::VoiceSection(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // One row, so that the window still fits below the prompter on a 982-point screen: the
    // model's folder is a key of config.json only.
    QWidget *row = makeRow(8);
    QLabel *label =
        Theme::makeLabel(QStringLiteral("Follow my voice"), Theme::systemFont(13), Theme::label());
    label->setToolTip(QStringLiteral("Recognised on this computer: nothing heard is stored or "
                                     "sent"));
    rowLayout(row)->addWidget(label);
    rowLayout(row)->addStretch(1);
    m_devicePopup = new QComboBox;
    m_devicePopup->setObjectName(QStringLiteral("config_voiceInputPopup"));
    m_devicePopup->setFont(Theme::systemFont(12));
    m_devicePopup->setFixedWidth(104);
    m_devicePopup->setToolTip(QStringLiteral("The microphone to listen to"));
    connect(m_devicePopup, &QComboBox::activated, this, &VoiceSection::deviceChosen);
    rowLayout(row)->addWidget(m_devicePopup);
    m_toggle = new ToggleSwitch;
    m_toggle->setObjectName(QStringLiteral("config_followVoiceToggle"));
    connect(m_toggle, &ToggleSwitch::clicked, this, [this] {
        m_settings.followVoice = m_toggle->isChecked();
        m_settings.save();
        emit followVoiceSwitched(m_settings.followVoice);
    });
    rowLayout(row)->addWidget(m_toggle);
    layout->addWidget(row);

    refresh();
}

void VoiceSection::setDeviceLister(DeviceLister lister)
{
    m_lister = std::move(lister);
    rebuildDevicePopup();
}

void VoiceSection::refresh()
{
    m_toggle->setChecked(m_settings.followVoice);
    rebuildDevicePopup();
}

void VoiceSection::rebuildDevicePopup()
{
    m_devicePopup->clear();
    m_devicePopup->addItem(QStringLiteral("Default"), QByteArray());
    const QByteArray chosen = m_settings.voiceInputDevice.toUtf8();
    bool listed = chosen.isEmpty();
    if (m_lister && isVisible()) {
        for (const AudioInput::Device &device : m_lister()) {
            m_devicePopup->addItem(device.description, device.id);
            listed = listed || device.id == chosen;
        }
    }
    // A chosen microphone that is not plugged in now stays chosen, and says so.
    if (!listed)
        m_devicePopup->addItem(QStringLiteral("%1 (absent)").arg(m_settings.voiceInputDevice),
                               chosen);
    m_devicePopup->setCurrentIndex(std::max(m_devicePopup->findData(chosen), 0));
}

void VoiceSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rebuildDevicePopup();
}

void VoiceSection::deviceChosen(int index)
{
    const QString id = QString::fromUtf8(m_devicePopup->itemData(index).toByteArray());
    if (id == m_settings.voiceInputDevice)
        return;
    m_settings.voiceInputDevice = id;
    m_settings.save();
    emit voiceSettingsEdited();
}
