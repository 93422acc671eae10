#include "testing/Office.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool Office::start(QString* problem)
{
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_soffice.isEmpty()) {
        *problem = QStringLiteral("soffice is not on PATH: install libreoffice-writer-nogui");
        return false;
    }
    if (!m_dir.isValid()) {
        *problem = QStringLiteral("no temporary folder");
        return false;
    }
    return true;
}

bool Office::convert(const QStringList& names, const QString& target, const QStringList& extra, QString* problem)
{
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(path("profile")).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo")};
    args << extra << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << m_dir.path();
    for (const QString& name : names)
        args << path(name);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_soffice, args);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        *problem = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}
