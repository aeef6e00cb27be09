/*
 * Tells whether a file system is one of a fixed set of kernel file systems, given a descriptor, a
 * magic number or a type name. All three lookups use one table. The descriptor form reads the
 * number with fstatfs and asks the mount table only when that number is the one tmpfs and devtmpfs
 * share.
 */
#include "platform/SystemFileSystem.h"

#include "platform/MountOfDescriptor.h"

#include <sys/vfs.h>

namespace {

struct Known {
    quint64 magic;
    const char *name;
};

// From linux/magic.h; spelled out so that an older header still knows them.
constexpr Known kSystemFileSystems[] = {
    {0x9fa0, "proc"},
    {0x62656572, "sysfs"},
    {0x27e0eb, "cgroup"},
    {0x63677270, "cgroup2"},
    {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},
    {0x73636673, "securityfs"},
    {0x62656570, "configfs"},
    {0xde5e81e4, "efivarfs"},
    {0xcafe4a11, "bpf"},
    {0x1cd1, "devpts"},
    {0x6165676c, "pstore"},
    {0x19800202, "mqueue"},
    {0x42494e4d, "binfmt_misc"},
    {0x65735543, "fusectl"},
    {0xf97cff8c, "selinuxfs"},
    {0x43415d53, "smackfs"},
    {0x6e736673, "nsfs"},
    {0x67596969, "rpc_pipefs"},
    {0x0187, "autofs"},
};

} // namespace

QString SystemFileSystemOfType(quint64 type)
{
    for (const Known &known : kSystemFileSystems) {
        if (known.magic == type)
            return QString::fromLatin1(known.name);
    }
    return QString();
}

QString SystemFileSystemOf(int fd)
{
    struct statfs fs;
    // A failed call gives the same empty text as an ordinary file system.
    if (::fstatfs(fd, &fs) != 0)
        return QString();
    // f_type is a signed type on some platforms. A number with its top bit set, such as
    // 0xde5e81e4, could be widened to 0xffffffffde5e81e4 and then match no entry; the mask keeps
    // the low 32 bits.
    const quint64 type = quint64(fs.f_type) & 0xffffffffu;
    constexpr quint64 kTmpfsMagic = 0x01021994;
    if (type == kTmpfsMagic) {
        // devtmpfs (/dev) has tmpfs's number; the mount table names it.
        const std::optional<QString> name = FileSystemTypeOfDescriptor(fd);
        // A plain tmpfs is not in the set, so it gives an empty text, as does a mount whose name
        // cannot be found.
        return name && IsSystemFileSystemType(*name) ? *name : QString();
    }
    return SystemFileSystemOfType(type);
}

bool IsSystemFileSystemType(const QString &type)
{
    // devtmpfs shares tmpfs's magic number, so only its name tells it.
    if (type == QLatin1String("devtmpfs"))
        return true;
    for (const Known &known : kSystemFileSystems) {
        if (type == QLatin1String(known.name))
            return true;
    }
    return false;
}
