// What the main window's tests share: a private configuration folder for
// the next-run setup file, a started main window, and small file helpers.
#pragma once

#include "main/frmMain.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Points XDG_CONFIG_HOME at a fresh temporary folder while it lives.
class ConfigHome {
public:
    ConfigHome();
    ~ConfigHome();
    ConfigHome(const ConfigHome &) = delete;
    ConfigHome &operator=(const ConfigHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString nextRunFile() const;  // <config>/quillon/qn.usr

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_had = false;
};

// A main window that has run its start-up; deleting it closes it.
std::unique_ptr<frmMain> StartMainWindow();

void WriteBytes(const QString &path, const QByteArray &bytes);
QByteArray ReadBytes(const QString &path);
// A folder (created) and, when wanted, one subfolder inside it; returns the
// folder path ending with '/'.
QString MakeFolder(const QString &parent, const QString &name, bool withSubfolder);

// The data table of the commands' help sections: columns "command" (the
// button's objectName) and "section", one row per command of the column.
void AddCommandHelpSectionRows();
