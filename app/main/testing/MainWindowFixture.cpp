/*
 * Gives tests a configuration folder of their own, a started main window and files to work on.
 * ConfigHome redirects XDG_CONFIG_HOME for its lifetime, which affects the whole process.
 */
#include "main/testing/MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// The old value is saved before the body overwrites it. m_had is needed because qgetenv returns an
// empty array both for an unset variable and for an empty one.
ConfigHome::ConfigHome()
    : m_old(qgetenv("XDG_CONFIG_HOME"))
    , m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

// Runs before m_dir is destroyed, so the variable no longer names the temporary folder when that
// is deleted.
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

// Creates missing parent folders and replaces old content. A failed or short write marks the
// running test as failed, but qFail returns and the test goes on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(path)), __FILE__, __LINE__);
}

// A file that cannot be opened gives the same empty result as an empty file.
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
    // mkpath creates the parents too, so one call makes both the folder and its subfolder.
    QDir().mkpath(withSubfolder ? folder + QStringLiteral("/sub") : folder);
    WriteBytes(folder + QStringLiteral("/a.txt"), "a");
    return folder + QLatin1Char('/');
}

void AddCommandHelpSectionRows()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("section");
    QTest::newRow("Single file") << "cmdSingleFile" << 2;
    QTest::newRow("Specify folder") << "cmdSpecifyDirectory" << 3;
    QTest::newRow("Specify files") << "cmdSpecifyFiles" << 3;
    QTest::newRow("Subfolders?") << "cmdSubdirectories" << 4;
    QTest::newRow("List files") << "cmdProcessFiles_2" << 5;
    QTest::newRow("Confirm files?") << "cmdConfirmFiles" << 6;
    QTest::newRow("Type of purge") << "cmdTypeOfPurge" << 7;
    QTest::newRow("Purge files") << "cmdProcessFiles_1" << 8;
    QTest::newRow("Fill disk") << "cmdFillDisk" << 10;
    QTest::newRow("Report window") << "cmdReportScreen" << 9;
    QTest::newRow("Setup") << "cmdSetup" << 13;
    QTest::newRow("Help") << "cmdHelp" << 15;
    QTest::newRow("Quit") << "cmdQuit" << 16;
}
