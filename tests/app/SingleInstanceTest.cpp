#include "app/SingleInstance.h"
#include "support/Wait.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {
// What a killed run leaves: a socket file nobody listens on.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}
} // namespace

TEST(SingleInstance, ASecondStartAsksTheFirstToShowAndEnds)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    SingleInstance first(name);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(name);
    EXPECT_EQ(second.claim(), SingleInstance::Role::secondary);
    EXPECT_TRUE(testwait::forSignal(shown));
    EXPECT_EQ(shown.count(), 1);

    SingleInstance third(name);
    EXPECT_EQ(third.claim(), SingleInstance::Role::secondary) << "the first still holds the name";
    EXPECT_TRUE(testwait::forSignal(shown));
}

TEST(SingleInstance, AStaleSocketFromACrashedRunIsTakenOver)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    ASSERT_TRUE(leaveStaleSocket(name));

    SingleInstance next(name);
    ASSERT_EQ(next.claim(), SingleInstance::Role::primary);
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    SingleInstance later(name);
    EXPECT_EQ(later.claim(), SingleInstance::Role::secondary);
    EXPECT_TRUE(testwait::forSignal(shown));
}

TEST(SingleInstance, OtherRequestsShowNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cuebrow-test");
    SingleInstance first(name);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    for (const QByteArray &request : {QByteArray("quit\n"), QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        socket.waitForBytesWritten(5000);
        EXPECT_TRUE(testwait::until([&] {
            return socket.state() == QLocalSocket::UnconnectedState;
        })) << "the running instance hangs up";
    }
    EXPECT_FALSE(shown.wait(300));
}

TEST(SingleInstance, EachDisplayHasItsOwnNameInTheUsersRuntimeFolder)
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    qputenv("DISPLAY", ":1");
    const QString one = SingleInstance::sessionName();
    qputenv("DISPLAY", ":2");
    const QString two = SingleInstance::sessionName();
    qputenv("DISPLAY", display);
    qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_NE(one, two);
    EXPECT_TRUE(one.startsWith(dir.path() + "/")) << one.toStdString();
}
