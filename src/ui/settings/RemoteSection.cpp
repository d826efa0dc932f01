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

    // One row: the settings window has to fit below the prompter on a laptop's screen.
    QWidget *row = makeRow(8);
    rowLayout(row)->addWidget(Theme::makeLabel(QStringLiteral("Presenter remote"),
                                               Theme::systemFont(13), Theme::label()));
    rowLayout(row)->addStretch(1);
    rowLayout(row)->addWidget(Theme::makeLabel(QStringLiteral("PgDn · PgUp · B"),
                                               Theme::monospaceFont(10), Theme::tertiaryLabel()));
    m_toggle = new ToggleSwitch;
    m_toggle->setObjectName(QStringLiteral("config_presenterRemoteToggle"));
    connect(m_toggle, &ToggleSwitch::clicked, this, &RemoteSection::switched);
    rowLayout(row)->addWidget(m_toggle);
    row->setToolTip(QStringLiteral("Page Down: next section, or start when stopped at the top. "
                                   "Page Up: previous section. B or period: start or stop. From "
                                   "every application: while on, no other program gets these "
                                   "keys."));
    layout->addWidget(row);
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
