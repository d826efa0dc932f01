#pragma once

#include <QObject>
#include <QString>

class QWidget;

// A PNG of a window at a path given on the command line, for machines without a screen to look
// at; a line on standard output says where it went, or that it could not be written.
class ScreenshotWriter : public QObject
{
public:
    explicit ScreenshotWriter(QString path, QObject *parent = nullptr);

    // Once `window` has had a moment to be mapped and painted; nothing if it is gone by then.
    // `what` names it in the line.
    void writeSoon(QWidget *window, const QString &what);

private:
    QString m_path;
};
