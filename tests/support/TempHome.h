#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

// Points HOME at a fresh temporary folder for its lifetime and puts the old value back after,
// so that no test ever reads or writes the real home folder.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }
    // home + "/Library/Application Support/Cuebrow" (not created).
    QString supportFolder() const;
    // Writes `bytes` to `relativePath` under HOME, creating folders; returns the full path.
    QString writeFile(const QString &relativePath, const QByteArray &bytes) const;
    // The bytes of `relativePath` under HOME; empty when it cannot be read.
    QByteArray readFile(const QString &relativePath) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
    bool m_hadHome;
};
