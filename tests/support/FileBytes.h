#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A file's bytes as they are, for tests that set up or look at files by hand.

// All of the file at `path`; `unreadable` when it cannot be opened.
inline QByteArray readBytes(const QString &path, const QByteArray &unreadable = {})
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : unreadable;
}

// Writes `bytes` over the file at `path` in place (no temporary, no rename), making its folder;
// true when every byte was written.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
