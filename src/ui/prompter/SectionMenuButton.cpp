#include "ui/prompter/SectionMenuButton.h"

#include "ui/prompter/ReadingPace.h"
#include "ui/Theme.h"

#include <QMenu>

SectionMenuButton::SectionMenuButton(const ReadingPace &pace, QWidget *parent)
    : PressableButton(parent)
    , m_pace(pace)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("prompter_sectionsButton"));
    setText(QStringLiteral("\u2630"));
    setFont(Theme::systemFont(14, FontDescriptor::Weight::Bold));
    Theme::setTextColor(this, Qt::white);
    // As the other buttons of the band: dimmed at rest, never taking the keys' focus.
    setFocusPolicy(Qt::NoFocus);
    setAlphaValue(0.6);
    m_menu->setObjectName(QStringLiteral("prompter_sectionsMenu"));
    // Dark, as the prompter it opens from, in its face.
    m_menu->setFont(Theme::systemFont(13));
    m_menu->setStyleSheet(QStringLiteral(
        "QMenu { background: rgb(36, 36, 36); color: rgba(255, 255, 255, 220); padding: 4px; }"
        "QMenu::item { padding: 4px 14px; border-radius: 4px; }"
        "QMenu::item:selected { background: rgba(255, 255, 255, 40); }"));
    setToolTip(QStringLiteral("Go to a section"));
    setAccessibleName(QStringLiteral("Sections"));
    connect(&pace, &ReadingPace::changed, this, &SectionMenuButton::followSections);
    connect(this, &QAbstractButton::clicked, this, [this] {
        fillMenu();
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
    followSections();
}

void SectionMenuButton::followSections()
{
    // A script without headings has no list to offer.
    setVisible(!m_pace.sections().isEmpty());
    if (m_menu->isVisible())
        m_menu->close();
}

void SectionMenuButton::fillMenu()
{
    m_menu->clear();
    const auto &sections = m_pace.sections().sections();
    for (int i = 0; i < static_cast<int>(sections.size()); ++i) {
        const ScriptSections::Section &section = sections[static_cast<size_t>(i)];
        QAction *action =
            m_menu->addAction(QString(2 * (section.level - 1), QChar(0x2007)) + section.title, this,
                              [this, i] { emit sectionChosen(i); });
        // The section being read stands out.
        if (i == m_pace.currentSection()) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
    }
}
