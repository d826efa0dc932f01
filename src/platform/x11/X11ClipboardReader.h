#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// Reads the CLIPBOARD selection's text over a connection of its own, so that the thread that
// calls it, never the GUI thread, is the one that waits for the selection's owner.
namespace X11ClipboardReader {

struct Result
{
    enum class Status {
        text,   // the owner's text
        none,   // no owner, or no text among what it offers
        gaveUp, // the owner did not answer in time
        failed, // no connection, or more text than asked for
    };
    Status status = Status::failed;
    QString text;
};

// Waits at most `idleTimeoutMs` for each answer of the owner (a long text comes in pieces) and
// stops early once `cancelled` is set. Text beyond `maxBytes` fails.
Result readText(const QByteArray &display, int idleTimeoutMs, qint64 maxBytes,
                const std::atomic<bool> &cancelled);

} // namespace X11ClipboardReader
