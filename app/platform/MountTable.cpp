#include "platform/MountTable.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <sys/sysmacros.h>

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
QString Unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

bool Contains(const QString &mountPoint, const QString &path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint
        || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray &text)
{
    QList<MountEntry> table;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> device = fields[2].split(':');
        bool okMajor = false, okMinor = false;
        MountEntry entry;
        if (device.size() == 2) {
            entry.major = device[0].toUInt(&okMajor);
            entry.minor = device[1].toUInt(&okMinor);
        }
        if (!okMajor || !okMinor)
            continue;
        entry.mountPoint = Unescape(fields[4]);
        entry.fsType = Unescape(fields[dash + 1]);
        entry.source = Unescape(fields[dash + 2]);
        if (dash + 3 < fields.size())
            entry.superOptions = Unescape(fields[dash + 3]);
        if (!entry.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        table.append(entry);
    }
    return table;
}

std::optional<QList<MountEntry>> ReadMountTable(int *error, const QString &procRoot)
{
    QFile file(procRoot + QStringLiteral("/self/mountinfo"));
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = errno ? errno : ENOENT;
        return std::nullopt;
    }
    // A proc file reports no size; readAll reads until the end.
    const QByteArray text = file.readAll();
    if (text.isEmpty()) {
        if (error)
            *error = EIO;
        return std::nullopt;
    }
    return ParseMountInfo(text);
}

bool IsPseudoFileSystem(const MountEntry &entry)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"), QStringLiteral("devpts"), QStringLiteral("devtmpfs"),
        QStringLiteral("mqueue"), QStringLiteral("debugfs"), QStringLiteral("tracefs"),
        QStringLiteral("securityfs"), QStringLiteral("pstore"), QStringLiteral("bpf"),
        QStringLiteral("configfs"), QStringLiteral("fusectl"), QStringLiteral("hugetlbfs"),
        QStringLiteral("autofs"), QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
        QStringLiteral("selinuxfs"), QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),
        QStringLiteral("nfsd"), QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal"),
        QStringLiteral("fuse.lxcfs"),
    };
    if (pseudo.contains(entry.fsType))
        return true;
    for (const char *kernelTree : {"/proc", "/sys", "/dev"}) {
        if (Contains(QLatin1String(kernelTree), entry.mountPoint))
            return true;
    }
    return false;
}

const MountEntry *MountHolding(const QList<MountEntry> &table, const QString &canonicalPath,
                               std::optional<quint64> pathDevice)
{
    const MountEntry *best = nullptr;
    bool bestOnDevice = false;
    for (const MountEntry &entry : table) {
        if (!Contains(entry.mountPoint, canonicalPath))
            continue;
        const bool onDevice = pathDevice && makedev(entry.major, entry.minor) == *pathDevice;
        if (best) {
            if (bestOnDevice && !onDevice)
                continue;
            if (bestOnDevice == onDevice && entry.mountPoint.size() < best->mountPoint.size())
                continue;
        }
        best = &entry;
        bestOnDevice = onDevice;
    }
    return best;
}
