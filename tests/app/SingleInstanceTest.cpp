#include "app/SingleInstance.h"

#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

// A socket bound at `path`; listening with `backlog` unless it is negative (what a killed run
// leaves: a socket file nobody listens on). The descriptor, or -1.
int boundSocket(const QString &path, int backlog)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = addressOf(path);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        (backlog >= 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        return -1;
    }
    if (backlog < 0) {
        ::close(fd);
        return 0;
    }
    return fd;
}

// A client connected (or queued) without blocking; -1 when the queue is full.
int queuedClient(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ino_t inodeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The running instance, on a thread of its own as it would be in a process of its own: a later
// start waits for its answer.
class RunningInstance
{
public:
    explicit RunningInstance(const QString &name, const QString &lock = {},
                             const QString &display = {})
    {
        m_thread.start();
        m_instance = new SingleInstance(name, lock, display);
        m_instance->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_instance,
            [this] {
                role = m_instance->claim();
                QObject::connect(m_instance, &SingleInstance::showRequested, m_instance,
                                 [this] { ++shown; });
            },
            Qt::BlockingQueuedConnection);
    }
    ~RunningInstance()
    {
        QMetaObject::invokeMethod(
            m_instance, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool waitForShows(int count) const
    {
        return testwait::until([&] { return shown.load() >= count; });
    }

    SingleInstance::Role role = SingleInstance::Role::refused;
    std::atomic<int> shown{0};

private:
    QThread m_thread;
    SingleInstance *m_instance = nullptr;
};

} // namespace

TEST(SingleInstance, ASecondStartAsksTheFirstToShowAndEnds)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    RunningInstance first(name);
    ASSERT_EQ(first.role, SingleInstance::Role::primary);
    EXPECT_EQ(modeOf(name), 0600u) << "only this user may connect";

    SingleInstance second(name);
    EXPECT_EQ(second.claim(), SingleInstance::Role::secondary);
    EXPECT_TRUE(first.waitForShows(1));
    EXPECT_EQ(first.shown, 1);

    SingleInstance third(name);
    EXPECT_EQ(third.claim(), SingleInstance::Role::secondary) << "the first still holds the name";
    EXPECT_TRUE(first.waitForShows(2));
}

TEST(SingleInstance, AStaleSocketFromACrashedRunIsTakenOver)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    ASSERT_EQ(boundSocket(name, -1), 0);

    RunningInstance next(name);
    ASSERT_EQ(next.role, SingleInstance::Role::primary);
    SingleInstance later(name);
    EXPECT_EQ(later.claim(), SingleInstance::Role::secondary);
    EXPECT_TRUE(next.waitForShows(1));
}

// Alive but not accepting (hung, or busy for long): its socket is not a leftover to replace, and
// the start does not claim it showed anything.
TEST(SingleInstance, AnInstanceThatDoesNotAnswerIsNeitherReplacedNorTakenForShown)
{
    for (const bool fullQueue : {true, false}) {
        SCOPED_TRACE(fullQueue ? "full queue" : "room in the queue");
        QTemporaryDir dir;
        const QString name = dir.filePath("cuebrow-test");
        const int hung = boundSocket(name, 0);
        ASSERT_GE(hung, 0);
        std::vector<int> queued;
        for (int fd; fullQueue && queued.size() < 64 && (fd = queuedClient(name)) >= 0;)
            queued.push_back(fd);
        const ino_t before = inodeOf(name);

        SingleInstance next(name);
        EXPECT_EQ(next.claim(), SingleInstance::Role::refused);
        EXPECT_TRUE(next.message().contains("does not answer")) << next.message().toStdString();
        EXPECT_EQ(inodeOf(name), before) << "the live socket stays";
        for (const int fd : queued)
            ::close(fd);
        ::close(hung);
    }
}

TEST(SingleInstance, OtherRequestsAndSilentClientsAreHungUpOn)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    SingleInstance first(name);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    for (const QByteArray &request :
         {QByteArray("quit\n"), QByteArray(4096, 'x'), QByteArray("sh"), QByteArray()}) {
        SCOPED_TRACE(request.left(8).toStdString());
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        socket.waitForBytesWritten(5000);
        EXPECT_TRUE(testwait::until([&] {
            return socket.state() == QLocalSocket::UnconnectedState;
        })) << "the running instance hangs up";
    }
    EXPECT_EQ(shown.count(), 0);
}

// Out of descriptors, accepting fails for a while; the connection waits in the queue and is
// served once descriptors are free again, and listening goes on.
TEST(SingleInstance, AFailedAcceptDoesNotEndTheListening)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    SingleInstance first(name);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    const int client = queuedClient(name);
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "cuebrow/1 show\n", 15, MSG_NOSIGNAL), 15);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    int highest = 0;
    for (const QString &entry : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System))
        highest = std::max(highest, entry.toInt());
    rlimit low = saved;
    low.rlim_cur = rlim_t(highest + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back(fd);
    const int exhausted = errno;
    // The pending connection makes the listening socket readable: these turns try to accept it.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    for (const int fd : filler)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(exhausted, EMFILE);

    EXPECT_TRUE(testwait::forSignal(shown)) << "the queued request is served after all";
    ::close(client);
    const int later = queuedClient(name);
    ASSERT_GE(later, 0);
    ASSERT_EQ(::send(later, "cuebrow/1 show\n", 15, MSG_NOSIGNAL), 15);
    EXPECT_TRUE(testwait::forSignal(shown)) << "still listening";
    ::close(later);
}

TEST(SingleInstance, EveryWayOfWritingADisplayIsOneName)
{
    const struct
    {
        const char *display, *key;
    } cases[] = {
        {":51", ":51"},
        {":51.0", ":51"},
        {"unix:51.1", ":51"},
        {"localhost:10.0", "localhost:10"},
        {"otherhost:0", "otherhost:0"},
        {"wayland-0", "wayland-0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SingleInstance::displayKey(c.display), c.key) << c.display;

    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QString names[3];
    const char *spellings[] = {":51", ":51.0", ":52"};
    for (int i = 0; i < 3; ++i) {
        const ScopedEnv display("DISPLAY", QByteArray(spellings[i]));
        names[i] = SingleInstance::sessionName();
    }
    EXPECT_EQ(names[0], names[1]);
    EXPECT_NE(names[0], names[2]);
    EXPECT_TRUE(names[0].startsWith(runtime.path() + "/")) << names[0].toStdString();
}

// Without a runtime folder of the user's own, the socket goes into a folder of the temporary
// folder that only this user may enter; one made by someone else or opened up is never used.
TEST(SingleInstance, WithoutAPrivateRuntimeFolderTheSocketLivesInAFolderOfTheUsersOwn)
{
    QTemporaryDir temp;
    const ScopedEnv tmpdir("TMPDIR", temp.path().toLocal8Bit());
    const ScopedEnv display("DISPLAY", QByteArray(":7"));
    const QString own = QStringLiteral("%1/cuebrow-%2").arg(temp.path()).arg(::getuid());
    const QString expected = own + "/display-_7";

    const ScopedEnv open("XDG_RUNTIME_DIR", temp.path().toLocal8Bit()); // 0700? made below
    ::chmod(QFile::encodeName(temp.path()).constData(), 0755);
    EXPECT_EQ(SingleInstance::sessionName(), expected) << "a runtime folder others may enter";
    EXPECT_EQ(modeOf(own), 0700u);
    {
        const ScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(SingleInstance::sessionName(), expected);

        ::chmod(QFile::encodeName(own).constData(), 0777);
        EXPECT_EQ(SingleInstance::sessionName(), QString()) << "a folder opened up";
        ::chmod(QFile::encodeName(own).constData(), 0700);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
            EXPECT_EQ(SingleInstance::sessionName(), QString()) << "another user's folder";
            ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 0, 0), 0);
        }
        ASSERT_TRUE(QDir(own).removeRecursively());
        ASSERT_TRUE(QFile::link(temp.path(), own));
        EXPECT_EQ(SingleInstance::sessionName(), QString()) << "a link to elsewhere";
    }
}

// A socket someone else made at the name is never spoken to, so it cannot make every start end
// quietly; it cannot be replaced either, so this start runs without one.
TEST(SingleInstance, AnotherUsersSocketIsNotSpokenTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a socket to another user";
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    const int foreign = boundSocket(name, 8);
    ASSERT_GE(foreign, 0);
    ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);

    SingleInstance next(name);
    EXPECT_EQ(next.claim(), SingleInstance::Role::primary);
    pollfd pending{foreign, POLLIN, 0};
    EXPECT_EQ(::poll(&pending, 1, 0), 0) << "nothing connected to it";
    EXPECT_NE(inodeOf(name), 0u) << "and it is left alone";
    ::close(foreign);
}

// Two displays sharing one home would overwrite each other's settings: the home is held by the
// first, and a start on another display says where it runs and fails.
TEST(SingleInstance, OneInstancePerHome)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("instance.lock");
    auto first = std::make_unique<RunningInstance>(dir.filePath("display-1"), lock, ":1");
    ASSERT_EQ(first->role, SingleInstance::Role::primary);

    SingleInstance elsewhere(dir.filePath("display-2"), lock, ":2");
    EXPECT_EQ(elsewhere.claim(), SingleInstance::Role::refused);
    const std::string message = elsewhere.message().toStdString();
    EXPECT_NE(message.find("display :1"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(::getpid())), std::string::npos) << message;
    EXPECT_FALSE(QFile::exists(dir.filePath("display-2"))) << "it does not listen";

    SingleInstance sameDisplay(dir.filePath("display-1"), lock, ":1");
    EXPECT_EQ(sameDisplay.claim(), SingleInstance::Role::secondary);
    EXPECT_TRUE(first->waitForShows(1));

    first.reset(); // the lock goes with its holder, however it ends
    SingleInstance next(dir.filePath("display-2"), lock, ":2");
    EXPECT_EQ(next.claim(), SingleInstance::Role::primary);
}
