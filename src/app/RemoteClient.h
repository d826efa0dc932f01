#pragma once

#include "app/RemoteRequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The client end of the command channel: sends one request to the Cuebrow listening at a socket
// and waits a bounded time for its answer. Used by a later start (to have the running one shown)
// and by the command line's commands.
namespace RemoteClient {

struct Result
{
    enum class Outcome {
        answered,   // the request was read: `reply` holds the answer, or nothing when the
                    // instance hung up without one (as a version before answers did)
        noInstance, // nobody of this user's listens there
        noAnswer,   // someone listens but did not take the request or answer in time
    };
    Outcome outcome = Outcome::noInstance;
    std::optional<RemoteReply> reply;
};

// How long the instance may take to take each part of the request and to answer it.
inline constexpr int answerTimeoutMs = 2000;

// `line` is the request with its line feed. Only a socket of this user's, with this user's
// process at the other end, is spoken to.
Result send(const QString &socketPath, const QByteArray &line);

} // namespace RemoteClient
