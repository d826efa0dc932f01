#include "ui/prompter/VoiceNotice.h"

#include "ui/Theme.h"

namespace {

constexpr int edge = 6;

} // namespace

VoiceNotice::VoiceNotice(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("prompter_voiceNotice"));
    setFont(Theme::systemFont(11, FontDescriptor::Weight::Medium));
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Dark behind the warning colour, so it reads over any line of the script.
    setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 159, 10); background: rgba(30, 30, 30, "
                                 "230); border-radius: 6px; padding: 3px 6px; }"));
    hide();
}

void VoiceNotice::showProblem(const QString &line)
{
    setText(line);
    setToolTip(line);
    if (line.isEmpty()) {
        hide();
        return;
    }
    place();
    show();
    raise();
}

void VoiceNotice::place()
{
    const QWidget *area = parentWidget();
    const int width = std::max(area->width() - 2 * edge, 0);
    const int height = heightForWidth(width);
    setGeometry(edge, area->height() - height - edge, width, height);
}
