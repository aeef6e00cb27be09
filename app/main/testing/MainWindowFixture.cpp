#include "main/testing/MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

ConfigHome::ConfigHome()
    : m_old(qgetenv("XDG_CONFIG_HOME"))
    , m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

ConfigHome::~ConfigHome()
{
    if (m_had)
        qputenv("XDG_CONFIG_HOME", m_old);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString ConfigHome::nextRunFile() const
{
    return m_dir.path() + QStringLiteral("/quillon/qn.usr");
}

std::unique_ptr<frmMain> StartMainWindow()
{
    auto window = std::make_unique<frmMain>();
    window->StartUp();
    return window;
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(path)), __FILE__, __LINE__);
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString MakeFolder(const QString &parent, const QString &name, bool withSubfolder)
{
    const QString folder = QDir(parent).filePath(name);
    QDir().mkpath(withSubfolder ? folder + QStringLiteral("/sub") : folder);
    WriteBytes(folder + QStringLiteral("/a.txt"), "a");
    return folder + QLatin1Char('/');
}
