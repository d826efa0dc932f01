#include "app/RemoteClient.h"

#include "platform/linux/UniqueFd.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An answer is one short line; a status is a few hundred bytes.
constexpr qsizetype maxReplyBytes = 64 * 1024;

// Waits for `events` on `fd` until `deadline`; false when it passed first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd wait{fd, events, 0};
        const int ready = ::poll(&wait, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

} // namespace

RemoteClient::Result RemoteClient::send(const QString &socketPath, const QByteArray &line)
{
    using Outcome = Result::Outcome;
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    struct stat info
    {
    };
    // Only a socket of this user's is spoken to.
    if (::lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::getuid())
        return {};
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return {};
    int connected;
    do {
        connected = ::connect(fd.get(), reinterpret_cast<sockaddr *>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    // A full queue means an instance that is alive but not accepting.
    if (connected != 0)
        return {errno == EAGAIN ? Outcome::noAnswer : Outcome::noInstance, std::nullopt};
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != ::getuid())
        return {};

    // A large request goes out as fast as the instance takes it; a pause of the instance's
    // longer than the timeout ends the attempt.
    qsizetype sent = 0;
    while (sent < line.size()) {
        const ssize_t wrote =
            ::send(fd.get(), line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(fd.get(), POLLOUT, QDeadlineTimer(answerTimeoutMs)))
            continue;
        // Hung up early: it refused the request, and its answer may be waiting to be read.
        break;
    }

    QByteArray answer;
    const QDeadlineTimer deadline(answerTimeoutMs);
    for (;;) {
        char buffer[4096];
        const ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (got > 0) {
            answer.append(buffer, got);
            const qsizetype end = answer.indexOf('\n');
            if (end >= 0)
                return {Outcome::answered, RemoteReply::parse(QByteArrayView(answer).first(end))};
            if (answer.size() > maxReplyBytes)
                return {Outcome::answered, std::nullopt};
            continue;
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return {sent == line.size() ? Outcome::answered : Outcome::noAnswer, std::nullopt};
        if (errno == EINTR)
            continue;
        if (!waitFor(fd.get(), POLLIN, deadline))
            return {Outcome::noAnswer, std::nullopt};
    }
}
