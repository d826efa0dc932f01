#include "ui/settings/RemoteSection.h"

#include "settings/AppSettings.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace SettingsRows;

RemoteSection::RemoteSection(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    QWidget *row = makeRow(8);
    rowLayout(row)->addWidget(Theme::makeLabel(QStringLiteral("Presenter remote"),
                                               Theme::systemFont(13), Theme::label()));
    rowLayout(row)->addStretch(1);
    m_toggle = new ToggleSwitch;
    m_toggle->setObjectName(QStringLiteral("config_presenterRemoteToggle"));
    connect(m_toggle, &ToggleSwitch::clicked, this, &RemoteSection::switched);
    rowLayout(row)->addWidget(m_toggle);
    layout->addWidget(row);

    QLabel *caption = Theme::makeLabel(
        QStringLiteral("Page Down: next section or start · Page Up: previous · B or .: start or "
                       "stop. From every app: others no longer get these keys."),
        Theme::systemFont(10), Theme::tertiaryLabel());
    caption->setWordWrap(true);
    caption->setFixedWidth(columnWidth);
    layout->addWidget(caption);
    refresh();
}

void RemoteSection::refresh()
{
    m_toggle->setChecked(m_settings.presenterRemoteEnabled);
}

void RemoteSection::switched(bool on)
{
    m_settings.presenterRemoteEnabled = on;
    m_settings.save();
    emit presenterRemoteSwitched(on);
}
