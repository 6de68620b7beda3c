#pragma once
// A system folder holding only the files a test gives it, in place of /.

#include "core/diagnosis/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class FakeSystem
{
public:
    void write(const QString &path, const QByteArray &text)
    {
        const QString full = m_dir.path() + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // As a root-only file looks to everyone else. Root reads it anyway, so
    // a directory stands in: opening one for reading fails for everyone.
    void makeUnreadable(const QString &path) { QDir().mkpath(m_dir.path() + path); }
    core::SystemFiles files() const { return core::SystemFiles(m_dir.path().toStdString()); }

private:
    QTemporaryDir m_dir;
};
