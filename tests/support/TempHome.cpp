#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char *const variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME"};
} // namespace

TempHome::TempHome()
{
    for (const char *name : variables) {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                       ? std::optional<QByteArray>(qgetenv(name))
                                       : std::nullopt);
        qunsetenv(name);
    }
    qputenv("HOME", QFile::encodeName(m_dir.path()));
}

TempHome::~TempHome()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

QString TempHome::configFile(const QString &fileName)
{
    return QStringLiteral(".config/cuebrow/") + fileName;
}

QString TempHome::dataFile(const QString &fileName)
{
    return QStringLiteral(".local/share/cuebrow/") + fileName;
}

QString TempHome::legacyFile(const QString &fileName)
{
    return QStringLiteral("Library/Application Support/Cuebrow/") + fileName;
}

QString TempHome::configFolder() const
{
    return path() + QStringLiteral("/.config/cuebrow");
}

QString TempHome::dataFolder() const
{
    return path() + QStringLiteral("/.local/share/cuebrow");
}

QString TempHome::legacyFolder() const
{
    return path() + QStringLiteral("/Library/Application Support/Cuebrow");
}

QString TempHome::writeFile(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return full;
}

QByteArray TempHome::readFile(const QString &relativePath) const
{
    QFile file(path() + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
