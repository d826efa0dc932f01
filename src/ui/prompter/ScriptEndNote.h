#pragma once

#include <QLabel>

// Says that the script has ended, below its last line once that has reached the reading line
// and auto-scroll has stopped there.
class ScriptEndNote : public QLabel
{
    Q_OBJECT

public:
    explicit ScriptEndNote(QWidget *parent);

    static QString text() { return QStringLiteral("End of script"); }

    // Shows the note in the lower half of the parent, or hides it.
    void setShown(bool shown);
};
