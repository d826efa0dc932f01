#include "app/SingleInstance.h"

#include "app/RemoteClient.h"
#include "app/RequestServer.h"

#include "settings/AppSettings.h"
#include "settings/AppSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A start that finds the home held on its own display waits this long for that instance's socket:
// it may be starting at the same moment.
constexpr int startingInstanceWaitMs = 5000;
// Out of descriptors, accepting waits this long before it tries again.
constexpr int acceptRetryMs = 200;
constexpr int acceptsPerTurn = 16;

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

bool fillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

bool peerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// A folder only this user may enter and change: theirs, a real folder (not a link), no access
// for anyone else. A socket in it cannot have been put there by another user.
bool isPrivateFolder(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString safeName(const QString &display)
{
    QString safe;
    for (const QChar c : display)
        safe += c.isLetterOrNumber() || c == u'.' || c == u'-' ? c : QChar(u'_');
    return safe;
}

struct Holder
{
    QString display, host, pid;
    bool known() const { return !display.isEmpty(); }
};

Holder parseHolder(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    if (lines.size() < 4) // written whole with a final line feed; anything less is still coming
        return {};
    return {lines[0], lines[1], lines[2]};
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QString lockPath, QString display,
                               QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_lockPath(std::move(lockPath))
    , m_display(std::move(display))
    , m_server(
          new RequestServer([this](const RemoteRequest &request) { return handle(request); }, this))
{}

SingleInstance::~SingleInstance()
{
    delete m_acceptNotifier;
    delete m_server;
    if (m_listenFd.valid()) {
        m_listenFd.close();
        // Removed only while it is still the one this run made.
        struct stat info
        {
        };
        const QByteArray path = QFile::encodeName(m_socketPath);
        if (::lstat(path.constData(), &info) == 0 && info.st_ino == m_socketInode)
            ::unlink(path.constData());
    }
}

QString SingleInstance::displayKey(const QString &display)
{
    // host:number[.screen]; a Wayland name or a path has no number to find.
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0)
        return display;
    QString host = display.left(colon);
    QString number = display.mid(colon + 1);
    const qsizetype dot = number.indexOf(u'.');
    if (dot >= 0)
        number.truncate(dot);
    // "unix:" is the local socket spelt out; "localhost:" is TCP, which over SSH is another
    // server, so it stays apart.
    if (host == QLatin1String("unix"))
        host.clear();
    return host + u':' + number;
}

QString SingleInstance::currentDisplay()
{
    const QString x11 = qEnvironmentVariable("DISPLAY");
    return x11.isEmpty() ? qEnvironmentVariable("WAYLAND_DISPLAY") : displayKey(x11);
}

QString SingleInstance::sessionName()
{
    const QString safe = safeName(currentDisplay());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QStringLiteral("%1/cuebrow-%2").arg(runtime, safe);

    // The shared temporary folder is open to everyone: the socket goes into a folder of this
    // user's own, and one that someone else made or opened up is never used.
    const QString folder = QStringLiteral("%1/cuebrow-%2").arg(QDir::tempPath()).arg(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!isPrivateFolder(folder)) {
        printError(QStringLiteral("%1 is not a folder private to this user: Cuebrow listens on "
                                  "no socket, and a second start will not show this one.")
                       .arg(folder));
        return {};
    }
    return QStringLiteral("%1/display-%2").arg(folder, safe);
}

QString SingleInstance::homeLockPath()
{
    // Always the current config folder: the lock is taken before an earlier version's files are
    // moved, and the folder those files leave must be free to go.
    return AppSupport::folderPath(AppSupport::Folder::config) + QStringLiteral("/instance.lock");
}

SingleInstance::Role SingleInstance::claim()
{
    // Asked first: listening would take the name over from a running instance.
    const Probe first = m_socketPath.isEmpty() ? Probe::none : askToShow();
    if (first == Probe::answered)
        return Role::secondary;
    if (first == Probe::busy) {
        m_message = QStringLiteral("Cuebrow already runs on this display but does not answer "
                                   "(%1). End it, or wait until it answers again.")
                        .arg(m_socketPath);
        return Role::refused;
    }

    QString holderText;
    if (!m_lockPath.isEmpty() && !lockHome(&holderText)) {
        // The holder may be starting on this very display: its socket comes in a moment.
        const QDeadlineTimer deadline(startingInstanceWaitMs);
        Holder holder = parseHolder(holderText);
        while (!deadline.hasExpired() && (!holder.known() || holder.display == m_display)) {
            if (!m_socketPath.isEmpty() && askToShow() == Probe::answered)
                return Role::secondary;
            QThread::msleep(50);
            if (lockHome(&holderText))
                break; // it ended meanwhile: this start is the one
            holder = parseHolder(holderText);
        }
        if (!m_lockFd.valid()) {
            const QString where =
                holder.display.isEmpty() ? QStringLiteral("another display") : holder.display;
            m_message =
                holder.display == m_display && holder.known()
                    ? QStringLiteral("Cuebrow already runs for this home on this display "
                                     "(process %1 on %2) but does not answer.")
                          .arg(holder.pid, holder.host)
                    : QStringLiteral("Cuebrow already runs for this home on display %1 (process "
                                     "%2 on %3). Quit it there first: two would overwrite each "
                                     "other's settings.")
                          .arg(where, holder.pid.isEmpty() ? QStringLiteral("?") : holder.pid,
                               holder.host.isEmpty() ? QStringLiteral("?") : holder.host);
            return Role::refused;
        }
    }

    if (!m_socketPath.isEmpty() && !listen())
        printError(QStringLiteral("Could not listen on %1: a second start will not find this one")
                       .arg(m_socketPath));
    return Role::primary;
}

SingleInstance::Probe SingleInstance::askToShow()
{
    RemoteRequest show;
    show.command = RemoteRequest::Command::show;
    const RemoteClient::Result result = RemoteClient::send(m_socketPath, show.encode());
    switch (result.outcome) {
    case RemoteClient::Result::Outcome::answered:
        return Probe::answered;
    case RemoteClient::Result::Outcome::noAnswer:
        return Probe::busy;
    case RemoteClient::Result::Outcome::noInstance:
        break;
    }
    return Probe::none;
}

bool SingleInstance::lockHome(QString *holder)
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        printError(QStringLiteral("Could not open %1 (%2): a start on another display will not "
                                  "find this one")
                       .arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno))));
        return true;
    }
    // Held by the open file itself, so the kernel lets go when this process ends in any way.
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES) {
            char text[512];
            const ssize_t got = ::pread(fd.get(), text, sizeof text - 1, 0);
            *holder = QString::fromUtf8(text, got > 0 ? got : 0);
            return false;
        }
        return true; // no locks on this file system: one instance per display is all there is
    }
    const QByteArray info = (m_display + u'\n' + QSysInfo::machineHostName() + u'\n' +
                             QString::number(::getpid()) + u'\n')
                                .toUtf8();
    if (::ftruncate(fd.get(), 0) != 0 ||
        ::pwrite(fd.get(), info.constData(), size_t(info.size()), 0) < 0) {
        // The lock holds all the same; only where it runs cannot be told.
    }
    m_lockFd = std::move(fd);
    return true;
}

bool SingleInstance::listen()
{
    sockaddr_un address;
    if (!fillAddress(m_socketPath, address))
        return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return false;
    const auto bindAddress = [&] {
        return ::bind(fd.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    };
    bool bound = bindAddress();
    if (!bound && errno == EADDRINUSE) {
        // Nobody answered on it: a socket of this user's left by a run that crashed.
        struct stat info
        {
        };
        if (::lstat(address.sun_path, &info) == 0 && S_ISSOCK(info.st_mode) &&
            info.st_uid == ::getuid() && ::unlink(address.sun_path) == 0)
            bound = bindAddress();
    }
    struct stat info
    {
    };
    // Only this user may connect: nobody else can make the prompter show itself.
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd.get(), 64) != 0 ||
        ::lstat(address.sun_path, &info) != 0)
        return false;
    m_listenFd = std::move(fd);
    m_socketInode = info.st_ino;
    m_acceptNotifier = new QSocketNotifier(m_listenFd.get(), QSocketNotifier::Read);
    // Switched on by hand while descriptors are plenty: under the sanitizers the first call on
    // the notifier checks its type through a pipe, which fails when accepting ran out of them.
    m_acceptNotifier->setEnabled(true);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this,
            &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    // A few at a time: the socket stays readable and the next turn of the event loop takes the
    // rest, so that a thousand connecting at once do not hold up a frame.
    for (int accepted = 0; accepted < acceptsPerTurn;) {
        UniqueFd fd(::accept4(m_listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd.valid()) {
            serve(std::move(fd));
            ++accepted;
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: the connection waits in the queue, and listening goes
        // on after a pause rather than spinning on a socket that stays readable, or ending.
        m_acceptNotifier->setEnabled(false);
        QTimer::singleShot(acceptRetryMs, this, [this] {
            m_acceptNotifier->setEnabled(true);
            acceptConnections();
        });
        return;
    }
}

void SingleInstance::serve(UniqueFd fd)
{
    if (!peerIsThisUser(fd.get()))
        return;
    m_server->serve(std::move(fd));
}

void SingleInstance::setRequestHandler(RequestHandler handler)
{
    m_handler = std::move(handler);
}

RemoteReply SingleInstance::handle(const RemoteRequest &request)
{
    if (request.command == RemoteRequest::Command::show) {
        emit showRequested();
        return RemoteReply::success();
    }
    if (!m_handler)
        return RemoteReply::refusal(QStringLiteral("Cuebrow is still starting; try again"));
    return m_handler(request);
}
