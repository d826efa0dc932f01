// Writes a file through SafeFile in a folder that refuses new files, so that a test can kill it
// at each system call of the in-place path. Usage: cuebrow_in_place_writer <file> <new text file>
// Run as root, it first hands the folder and the file to the unprivileged user and becomes that
// user, because permission bits do not stop root. The in-place write is framed by two getppid()
// calls, which nothing else here makes, so that a trace shows where it starts and ends.

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <new text file>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile source(QString::fromLocal8Bit(argv[2]));
    if (!source.open(QIODevice::ReadOnly))
        return 3;
    const QByteArray bytes = source.readAll();
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray file = QFile::encodeName(path);

    if (::geteuid() == 0) {
        constexpr uid_t nobody = 65534;
        if (::chown(folder.constData(), nobody, nobody) != 0 ||
            ::chown(file.constData(), nobody, nobody) != 0 || ::setgroups(0, nullptr) != 0 ||
            ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            return 4;
    }
    if (::chmod(folder.constData(), 0555) != 0)
        return 5;

    (void)::getppid();
    const SafeFile::WriteResult result = SafeFile::writeAtomically(path, bytes);
    (void)::getppid();
    std::printf("%s\n", result.ok ? "written" : qPrintable(result.error));
    return result.ok ? 0 : 1;
}
