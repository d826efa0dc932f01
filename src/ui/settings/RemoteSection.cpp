#include "ui/settings/RemoteSection.h"

#include "settings/AppSettings.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

RemoteSection::RemoteSection(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(Theme::makeLabel(QStringLiteral("Presenter remote"), Theme::systemFont(11),
                                       Theme::secondaryLabel()));
    m_toggle = new ToggleSwitch;
    m_toggle->setObjectName(QStringLiteral("config_presenterRemoteToggle"));
    connect(m_toggle, &ToggleSwitch::clicked, this, &RemoteSection::switched);
    layout->addWidget(m_toggle);
    setToolTip(QStringLiteral("Page Down: next section, or start when stopped at the top. Page "
                              "Up: previous section. B or period: start or stop. From every "
                              "application: while on, no other program gets these keys."));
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
