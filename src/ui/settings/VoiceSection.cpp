#include "ui/settings/VoiceSection.h"

#include "settings/AppSettings.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

    QWidget *switchRow = makeRow(8);
    rowLayout(switchRow)->addWidget(
        Theme::makeLabel(QStringLiteral("Follow my voice"), Theme::systemFont(13), Theme::label()));
    rowLayout(switchRow)->addStretch(1);
    m_toggle = new ToggleSwitch;
    m_toggle->setObjectName(QStringLiteral("config_followVoiceToggle"));
    connect(m_toggle, &ToggleSwitch::clicked, this, [this] {
        m_settings.followVoice = m_toggle->isChecked();
        m_settings.save();
        emit followVoiceSwitched(m_settings.followVoice);
    });
    rowLayout(switchRow)->addWidget(m_toggle);
    layout->addWidget(switchRow);

    QWidget *deviceRow = makeRow(8);
    rowLayout(deviceRow)->addWidget(
        Theme::makeLabel(QStringLiteral("Microphone"), Theme::systemFont(13), Theme::label()));
    m_devicePopup = new QComboBox;
    m_devicePopup->setObjectName(QStringLiteral("config_voiceInputPopup"));
    m_devicePopup->setFont(Theme::systemFont(13));
    m_devicePopup->setFixedWidth(180);
    connect(m_devicePopup, &QComboBox::activated, this, &VoiceSection::deviceChosen);
    rowLayout(deviceRow)->addStretch(1);
    rowLayout(deviceRow)->addWidget(m_devicePopup);
    layout->addWidget(deviceRow);

    QWidget *modelRow = makeRow(8);
    rowLayout(modelRow)->addWidget(
        Theme::makeLabel(QStringLiteral("Model"), Theme::systemFont(13), Theme::label()));
    m_modelFolder = new QLineEdit;
    m_modelFolder->setObjectName(QStringLiteral("config_voiceModelFolder"));
    m_modelFolder->setFont(Theme::systemFont(12));
    m_modelFolder->setPlaceholderText(QStringLiteral("Installed English model"));
    m_modelFolder->setToolTip(
        QStringLiteral("A speech model's folder: an acoustic model and a .dict dictionary"));
    m_modelFolder->setFixedWidth(180);
    connect(m_modelFolder, &QLineEdit::editingFinished, this, &VoiceSection::modelFolderEdited);
    rowLayout(modelRow)->addStretch(1);
    rowLayout(modelRow)->addWidget(m_modelFolder);
    layout->addWidget(modelRow);

    QLabel *privacy = Theme::makeLabel(
        QStringLiteral("Recognised on this computer: nothing heard is stored or sent."),
        Theme::systemFont(11), Theme::secondaryLabel());
    privacy->setWordWrap(true);
    privacy->setFixedWidth(columnWidth);
    layout->addWidget(privacy);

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
    if (!m_modelFolder->hasFocus())
        m_modelFolder->setText(m_settings.voiceModelFolder);
    rebuildDevicePopup();
}

void VoiceSection::rebuildDevicePopup()
{
    m_devicePopup->clear();
    m_devicePopup->addItem(QStringLiteral("Default"), QByteArray());
    const QByteArray chosen = m_settings.voiceInputDevice.toUtf8();
    bool listed = chosen.isEmpty();
    if (m_lister) {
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

void VoiceSection::deviceChosen(int index)
{
    const QString id = QString::fromUtf8(m_devicePopup->itemData(index).toByteArray());
    if (id == m_settings.voiceInputDevice)
        return;
    m_settings.voiceInputDevice = id;
    m_settings.save();
    emit voiceSettingsEdited();
}

void VoiceSection::modelFolderEdited()
{
    const QString folder = m_modelFolder->text().trimmed();
    if (folder == m_settings.voiceModelFolder)
        return;
    m_settings.voiceModelFolder = folder;
    m_settings.save();
    emit voiceSettingsEdited();
}
