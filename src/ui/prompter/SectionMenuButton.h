#pragma once

#include "ui/controls/PressableButton.h"

class QMenu;
class ReadingPace;

// The prompter's list of sections: a button in the control band, shown while the script has
// headings, that opens a menu of them (indented by level, the one being read in bold).
class SectionMenuButton : public PressableButton
{
    Q_OBJECT

public:
    SectionMenuButton(const ReadingPace &pace, QWidget *parent);

    // The menu as it opens; for tests.
    QMenu *menu() const { return m_menu; }

signals:
    // The user chose the section at `index` from the menu.
    void sectionChosen(int index);

private:
    void followSections();
    void fillMenu();

    const ReadingPace &m_pace;
    QMenu *m_menu = nullptr;
};
