#include "ui/settings/StartupSection.h"

#include "base/StandardOutput.h"
#include "settings/Autostart.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

using namespace SettingsRows;

StartupSection::StartupSection(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(columnWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *label = Theme::makeLabel(QStringLiteral("Start Cuebrow when I log in"),
                                     Theme::systemFont(13), Theme::label());
    label->setObjectName(QStringLiteral("config_autostartLabel"));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_toggle = new ToggleSwitch;
    m_toggle->setObjectName(QStringLiteral("config_autostartToggle"));
    m_toggle->setAccessibleName(label->text());
    connect(m_toggle, &ToggleSwitch::clicked, this, &StartupSection::switched);
    layout->addWidget(m_toggle, 0, Qt::AlignVCenter);
    refresh();
}

void StartupSection::refresh()
{
    const bool on = Autostart::isEnabled();
    if (m_toggle->isChecked() != on)
        m_toggle->setChecked(on);
}

void StartupSection::switched(bool on)
{
    // The entry starts the program running now, as `cuebrow --autostart on` does.
    const Autostart::Result result =
        on ? Autostart::enable(QCoreApplication::applicationFilePath()) : Autostart::disable();
    printLine(result.message);
    // The switch shows what the entry is, whatever was asked.
    refresh();
    if (!result.ok)
        SettingsAlert::show(window(), QStringLiteral("Start Cuebrow when I log in"), result.message,
                            true);
}
