#include "platform/Clipboard.h"

#include "platform/x11/X11ClipboardReader.h"
#include "platform/x11/XcbSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

namespace {

// The largest text taken from the clipboard: the bound of a script.
constexpr qint64 maxClipboardBytes = 256 * 1024 * 1024;

std::atomic<bool> &shuttingDown()
{
    static std::atomic<bool> flag{false};
    return flag;
}

class SystemClipboard final : public Clipboard
{
public:
    ~SystemClipboard() override
    {
        // Reads still waiting for an owner end within a slice once told to.
        shuttingDown() = true;
        m_readers.waitForDone();
    }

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

    void requestPlainText(QObject *context, TextCallback done) const override
    {
        if (!XcbSupport::appConnection()) {
            Clipboard::requestPlainText(context, std::move(done));
            return;
        }
        static const bool registered = [] {
            qAddPostRoutine([] { shuttingDown() = true; });
            return true;
        }();
        (void)registered;
        m_readers.setMaxThreadCount(4);
        m_readers.start([display = qgetenv("DISPLAY"), guard = QPointer<QObject>(context),
                         done = std::move(done)]() mutable {
            const X11ClipboardReader::Result read = X11ClipboardReader::readText(
                display, ownerTimeoutMs, maxClipboardBytes, shuttingDown());
            if (shuttingDown())
                return;
            std::optional<QString> text;
            if (read.status == X11ClipboardReader::Result::Status::text && !read.text.isEmpty())
                text = read.text;
            const Outcome outcome = read.status == X11ClipboardReader::Result::Status::gaveUp
                                        ? Outcome::gaveUp
                                        : Outcome::answered;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done = std::move(done), text = std::move(text), outcome] {
                    if (guard)
                        done(text, outcome);
                },
                Qt::QueuedConnection);
        });
    }

private:
    mutable QThreadPool m_readers;
};

Clipboard *&installed()
{
    static Clipboard *clipboard = nullptr;
    return clipboard;
}

} // namespace

void Clipboard::requestPlainText(QObject *context, TextCallback done) const
{
    (void)context;
    done(plainText(), Outcome::answered);
}

Clipboard &Clipboard::current()
{
    static SystemClipboard system;
    return installed() ? *installed() : system;
}

void Clipboard::setForTesting(Clipboard *clipboard)
{
    installed() = clipboard;
}
