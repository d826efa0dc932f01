#pragma once

#include <QLabel>

// Why following the voice does not work, as one line along the bottom of the script: it stays
// while the trouble does, so that the speaker sees why the text does not move with them.
class VoiceNotice : public QLabel
{
    Q_OBJECT

public:
    explicit VoiceNotice(QWidget *parent);

    // Empty hides it.
    void showProblem(const QString &line);
    // Follows the parent's size.
    void place();
};
