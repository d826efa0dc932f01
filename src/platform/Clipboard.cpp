#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class SystemClipboard final : public Clipboard
{
public:
    std::optional<QString> plainText() const override
    {
        // Without a GUI application (command-line tools, core tests) there is no clipboard.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return std::nullopt;
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    }
};

Clipboard *&installed()
{
    static Clipboard *clipboard = nullptr;
    return clipboard;
}

} // namespace

Clipboard &Clipboard::current()
{
    static SystemClipboard system;
    return installed() ? *installed() : system;
}

void Clipboard::setForTesting(Clipboard *clipboard)
{
    installed() = clipboard;
}
