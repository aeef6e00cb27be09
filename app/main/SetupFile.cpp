#include "SetupFile.h"

#include "platform/NameBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>

namespace {

// One line without its line end; nothing when the device has no more lines
// or the line is too long to be part of a setup file.
std::optional<QByteArray> NextLine(QIODevice &device)
{
    if (device.atEnd())
        return std::nullopt;
    QByteArray line = device.readLine(kMaxSetupLineBytes + 16);
    if (line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\n'))
        line.chop(1);
    else if (!device.atEnd())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > kMaxSetupLineBytes)
        return std::nullopt;
    return line;
}

std::optional<qint64> NumberOf(const QByteArray &line)
{
    bool ok = false;
    const qint64 value = line.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<SetupValues> ReadSevenLines(QIODevice &device)
{
    SetupValues v;
    std::optional<QByteArray> lines[7];
    for (auto &line : lines) {
        line = NextLine(device);
        if (!line)
            return std::nullopt;
    }
    const auto subfolders = NumberOf(*lines[1]);
    const auto confirm = NumberOf(*lines[2]);
    const auto type = NumberOf(*lines[5]);
    const auto passes = NumberOf(*lines[6]);
    if (!subfolders || !confirm || !type || !passes)
        return std::nullopt;
    v.strVersion = QString::fromUtf8(*lines[0]);
    v.intSubfoldersCode = *subfolders;
    v.intConfirmFilesCode = *confirm;
    // Folder and file names are the file system's bytes, kept exactly: a
    // name that is not UTF-8 read back with U+FFFD or '?' for its byte would
    // be another name, or a pattern that selects its neighbours.
    v.strDirpath = NameText(*lines[3]);
    v.strFilespec = NameText(*lines[4]);
    v.intPurgeType = *type;
    v.intNumPasses = *passes;
    return v;
}

bool HoldsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

SetupValues FallbackSetupValues()
{
    return SetupValues{};
}

bool SetupValuesApplicable(const SetupValues &v)
{
    const auto isCode = [](qint64 c) { return c == 0 || c == 1; };
    return isCode(v.intSubfoldersCode) && isCode(v.intConfirmFilesCode)
        && v.intPurgeType >= 0 && v.intPurgeType <= 2
        && v.intNumPasses >= 1 && v.intNumPasses <= 9;
}

QByteArray FormatSetupFile(const SetupValues &v)
{
    QByteArray out;
    const auto line = [&out](const QByteArray &text) {
        out += text;
        out += "\r\n";
    };
    line(v.strVersion.toUtf8());
    line(QByteArray::number(v.intSubfoldersCode));
    line(QByteArray::number(v.intConfirmFilesCode));
    line(NameBytes(v.strDirpath));
    line(NameBytes(v.strFilespec));
    line(QByteArray::number(v.intPurgeType));
    line(QByteArray::number(v.intNumPasses));
    return out;
}

SetupLoad ReadSetup(QIODevice &device)
{
    const std::optional<SetupValues> read = ReadSevenLines(device);
    if (!read)
        return {FallbackSetupValues(), false};
    if (!SetupValuesApplicable(*read))
        return {FallbackSetupValues(), true};
    return {*read, true};
}

SetupLoad ReadSetupFile(const QString &path)
{
    // A FIFO or device picked by mistake would block the reader or never end.
    if (!QFileInfo(path).isFile())
        return {FallbackSetupValues(), false};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FallbackSetupValues(), false};
    return ReadSetup(file);
}

bool WriteSetupFile(const QString &path, const SetupValues &values)
{
    if (path.isEmpty() || HoldsLineBreak(values.strVersion)
        || HoldsLineBreak(values.strDirpath) || HoldsLineBreak(values.strFilespec))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = FormatSetupFile(values);
    // commit() does not notice a final flush that wrote only part of the
    // buffer (a full disk), so the flush is checked here first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString NextRunSetupPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QString();
    return QDir(config).filePath(QStringLiteral("quillon/qn.usr"));
}
