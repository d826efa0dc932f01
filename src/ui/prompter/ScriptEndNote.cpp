#include "ui/prompter/ScriptEndNote.h"

#include "ui/Theme.h"

#include <algorithm>

ScriptEndNote::ScriptEndNote(QWidget *parent)
    : QLabel(text(), parent)
{
    setObjectName(QStringLiteral("prompter_endNote"));
    setAlignment(Qt::AlignCenter);
    setFont(Theme::systemFont(15, FontDescriptor::Weight::Semibold));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { color: rgba(255, 255, 255, 140); background: "
                                 "rgba(40, 40, 40, 200); border-radius: 8px; }"));
    hide();
}

void ScriptEndNote::setShown(bool shown)
{
    if (!shown) {
        hide();
        return;
    }
    const QWidget *area = parentWidget();
    const QSize hint = sizeHint() + QSize(28, 12);
    // Below the middle: the last lines stay readable above it.
    const int y = std::max((area->height() * 2) / 3 - hint.height() / 2, 0);
    setGeometry((area->width() - hint.width()) / 2, y, hint.width(), hint.height());
    show();
    raise();
}
