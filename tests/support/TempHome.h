#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <optional>
#include <vector>

// Points HOME at a fresh temporary folder for its lifetime, and clears the XDG base directory
// variables so that every XDG folder falls under it; puts the old values back after, so that no
// test ever reads or writes the real home folder.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }

    // Cuebrow's files relative to HOME, for writeFile and readFile: settings under
    // ".config/cuebrow/", scripts and the event log under ".local/share/cuebrow/", and where
    // earlier versions kept all of them.
    static QString configFile(const QString &fileName);
    static QString dataFile(const QString &fileName);
    static QString legacyFile(const QString &fileName);
    // The same folders, absolute (not created).
    QString configFolder() const;
    QString dataFolder() const;
    QString legacyFolder() const;

    // Writes `bytes` to `relativePath` under HOME, creating folders; returns the full path.
    QString writeFile(const QString &relativePath, const QByteArray &bytes) const;
    // The bytes of `relativePath` under HOME; empty when it cannot be read.
    QByteArray readFile(const QString &relativePath) const;

private:
    QTemporaryDir m_dir;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};
