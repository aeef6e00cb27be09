/*
 * Turns the text of mountinfo into a list of entries and answers two questions about them: whether
 * an entry is a kernel interface, and which entry holds a path. ReadMountTable fetches the text
 * and hands it to ParseMountInfo, which splits lines and fields first and undoes the octal escapes
 * only afterwards. Both queries rest on one containment test that compares whole path components.
 * Nothing is kept between calls but a constant set of type names.
 */
#include "platform/MountTable.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <sys/sysmacros.h>

namespace {

bool IsOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

bool Contains(const QString &mountPoint, const QString &path)
{
    // The root already ends in its slash, so the rule below would look for a second one at index 1
    // and turn "/etc" away.
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // A path that starts with the mount point without being equal to it is longer, so at() stays
    // in range. The slash test keeps "/home" from holding "/homework": the character at index 5 is
    // 'w'.
    return path == mountPoint
        || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

QByteArray UnescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Exactly three octal digits: anything else is not an escape the
        // kernel wrote, and stays as it is.
        if (c == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) && IsOctalDigit(field[i + 2])
            && IsOctalDigit(field[i + 3])) {
            // "\040" gives 0 + 32 + 0 = 32, a space; "\777" gives 511, which is no byte, so its
            // backslash is copied like any other character.
            const int code = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (code <= 0xFF) {
                out.append(char(code));
                // With the loop's own step this passes all four characters, so a decoded backslash
                // is never read as the start of another escape: "\134040" becomes the text "\040".
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

namespace {

// Unescapes before decoding, so that a character whose bytes were escaped one by one is whole
// again when it is decoded.
QString UnescapeText(const QByteArray &field)
{
    return QFile::decodeName(UnescapeMountField(field));
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray &text)
{
    QList<MountEntry> table;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // Six fields come before any optional tag, so the search starts at index 6 and a mount
        // point or root named "-" is not taken for the separator. With no tags the dash is at 6,
        // with two tags at 8; type and source must follow it.
        const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> device = fields[2].split(':');
        bool okMajor = false, okMinor = false;
        MountEntry entry;
        bool okId = false;
        entry.mountId = fields[0].toULongLong(&okId);
        if (device.size() == 2) {
            entry.major = device[0].toUInt(&okMajor);
            entry.minor = device[1].toUInt(&okMinor);
        }
        // A device field without exactly one colon leaves both flags false, so such a line is
        // dropped here too.
        if (!okId || !okMajor || !okMinor)
            continue;
        entry.mountPointBytes = UnescapeMountField(fields[4]);
        if (!entry.mountPointBytes.startsWith('/'))
            continue;
        entry.mountPoint = QFile::decodeName(entry.mountPointBytes);
        entry.fsType = UnescapeText(fields[dash + 1]);
        entry.source = UnescapeText(fields[dash + 2]);
        if (dash + 3 < fields.size())
            entry.superOptions = UnescapeText(fields[dash + 3]);
        table.append(entry);
    }
    return table;
}

std::optional<QList<MountEntry>> ReadMountTable(int *error, const QString &procRoot)
{
    QFile file(procRoot + QStringLiteral("/self/mountinfo"));
    // Cleared first so that an errno left by some earlier call is not reported as the reason this
    // open failed.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = errno ? errno : ENOENT;
        return std::nullopt;
    }
    // A proc file reports no size; readAll reads until the end.
    const QByteArray text = file.readAll();
    // An empty text counts as a failed read, not as a system without mounts.
    if (text.isEmpty()) {
        if (error)
            *error = EIO;
        return std::nullopt;
    }
    return ParseMountInfo(text);
}

bool IsPseudoFileSystem(const MountEntry &entry)
{
    // Types are compared whole, so "fuse.portal" is listed while "fuse.sshfs" still counts as a
    // volume.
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

// The result points into the caller's table and is good only while that list lives unchanged.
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
            // Mount points of equal length that both hold the path are the same one, so letting
            // equal sizes through makes the later entry win. A match on the device outranks depth
            // in either direction: a shorter mount point on the device replaces a deeper one that
            // is not.
            if (bestOnDevice == onDevice && entry.mountPoint.size() < best->mountPoint.size())
                continue;
        }
        best = &entry;
        bestOnDevice = onDevice;
    }
    return best;
}
