#include "ui/settings/SourceSection.h"

#include "settings/AppSettings.h"
#include "sources/SourceManager.h"
#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SettingsRows;

SourceSection::SourceSection(AppSettings &settings, SourceManager *sourceManager, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_sourceManager(sourceManager)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    QWidget *popupRow = makeRow(8, 0);
    m_sourcePopup = new QComboBox;
    m_sourcePopup->setObjectName(QStringLiteral("config_sourcePopup"));
    m_sourcePopup->setFixedWidth(140);
    m_sourcePopup->setFont(Theme::systemFont(13));
    connect(m_sourcePopup, &QComboBox::activated, this, &SourceSection::sourceTypeChanged);
    rowLayout(popupRow)->addWidget(m_sourcePopup);
    rowLayout(popupRow)->addStretch(1);
    layout->addWidget(popupRow, 0, Qt::AlignLeft);

    // The file row of earlier versions is never shown, so only the note row is built.
    m_sourceConfigContainer = new QWidget;
    m_sourceConfigContainer->setObjectName(QStringLiteral("config_sourceConfigContainer"));
    m_sourceConfigContainer->setFixedWidth(columnWidth);
    m_sourceConfigContainer->setMinimumHeight(30);
    auto *containerLayout = new QVBoxLayout(m_sourceConfigContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *noteRow = makeRow(8);
    noteRow->setObjectName(QStringLiteral("noteConfig"));
    m_noteNameField = Theme::makeLabel(QString(), Theme::systemFont(13), Theme::label());
    m_noteNameField->setObjectName(QStringLiteral("config_noteNameField"));
    m_noteNameField->setFixedWidth(150);
    rowLayout(noteRow)->addWidget(m_noteNameField);
    m_selectNoteButton = new QPushButton(QStringLiteral("Select Note..."));
    m_selectNoteButton->setObjectName(QStringLiteral("config_selectNoteButton"));
    m_selectNoteButton->setFont(Theme::systemFont(13));
    m_selectNoteButton->setAutoDefault(false);
    connect(m_selectNoteButton, &QPushButton::clicked, this, &SourceSection::selectNoteClicked);
    rowLayout(noteRow)->addWidget(m_selectNoteButton);
    rowLayout(noteRow)->addStretch(1);
    containerLayout->addWidget(noteRow, 0, Qt::AlignTop);
    layout->addWidget(m_sourceConfigContainer);

    rebuildSourcePopup();
}

void SourceSection::rebuildSourcePopup()
{
    m_sourcePopup->clear();
    for (SourceType type : m_settings.getEnabledSources())
        m_sourcePopup->addItem(displayName(type), static_cast<int>(type));
    const int index = m_sourcePopup->findData(static_cast<int>(m_settings.activeSourceType));
    if (index >= 0)
        m_sourcePopup->setCurrentIndex(index);
    updateSourceConfigVisibility();
}

void SourceSection::updateSourceConfigVisibility()
{
    const bool notes = m_settings.activeSourceType == SourceType::appleNotes;
    m_sourceConfigContainer->setVisible(notes);
    if (notes) {
        showNoteName(m_settings.appleNotesConfig ? m_settings.appleNotesConfig->noteName
                                                 : QStringLiteral("No note selected"));
    }
}

void SourceSection::showNoteName(const QString &name)
{
    // A long title ends in an ellipsis; the whole one is in the tooltip.
    m_noteNameField->setText(
        m_noteNameField->fontMetrics().elidedText(name, Qt::ElideRight, m_noteNameField->width()));
    m_noteNameField->setToolTip(name);
}

void SourceSection::takeNote(const AppleNotesConfiguration &note)
{
    m_settings.appleNotesConfig = note;
    m_settings.save();
    if (m_sourceManager)
        m_sourceManager->updateAppleNotesConfig(note);
    showNoteName(note.noteName);
}

void SourceSection::sourceTypeChanged()
{
    const QVariant data = m_sourcePopup->currentData();
    if (!data.isValid())
        return;
    const int raw = data.toInt();
    if (raw < 0 || raw >= static_cast<int>(allSourceTypes.size()))
        return;
    const auto source = static_cast<SourceType>(raw);
    m_settings.activeSourceType = source;
    m_settings.save();
    if (m_sourceManager)
        m_sourceManager->setActiveSource(source);
    updateSourceConfigVisibility();
    emit sourceChosen(source);
}
