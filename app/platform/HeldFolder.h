// A folder held open by a walk. A walk that went by paths would follow any
// folder of the tree that someone swaps for a link while it runs, and purge
// the files of the folder the link leads to. So a walk opens each folder
// once, relative to its parent's descriptor, never through a link and only
// while it is still the folder the parent's reading found; it then reads,
// examines and removes entries relative to that descriptor, and hands the
// engine a path that goes through it (/proc/self/fd/N/name), which no later
// change of the tree can redirect.
//
// Data flow: Open (the start folder) -> ForEachEntry (names as bytes, the
// identity of each subfolder) -> StatEntry per file at its turn -> PathOf for
// the engine -> OpenSubfolder per subfolder -> RemoveSubfolder when emptied.
#pragma once

#include "platform/FolderEntries.h"

#include <QByteArray>
#include <QtGlobal>
#include <functional>

// Which file or folder a name led to when it was read.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// One entry as a walk finds it when it comes to it, never through a link.
struct EntryStat {
    enum Outcome { Ok, Vanished, Failed };
    Outcome outcome = Failed;
    int error = 0;            // errno, for Failed
    EntryKind kind = EntryKind::Other;
    FileIdentity identity;
    qint64 size = 0;
    quint64 links = 0;        // names the file has (st_nlink)
    quint64 mountId = 0;      // the mount it lies on; 0 when the kernel cannot tell
    bool mountRoot = false;   // something is mounted on the name itself
};

// Why a folder could not be held or removed.
struct FolderFailure {
    enum Kind { None, System, Replaced };
    Kind kind = None;
    int error = 0;            // errno, for System
};

class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // The folder at path. With FolderLink::Follow it may be reached through
    // a link (the start folder the user chose may be one).
    static HeldFolder Open(const QByteArray &path, FolderLink link = FolderLink::Follow);

    // The subfolder name of parent, which parent's reading found with the
    // identity expected. Replaced when the name is now a link, no folder, or
    // another folder.
    static HeldFolder OpenSubfolder(const HeldFolder &parent, const QByteArray &name,
                                    const FileIdentity &expected);

    // A second hold on the same folder, for a path through it that may be
    // used after this hold has ended (a worker still in the engine).
    HeldFolder Duplicate() const;

    // A walk deeper than the descriptors a process may hold lets go of the
    // folders far above it and takes each back on its way up, through the
    // ".." of the child it comes from, as fts does. Release keeps what the
    // folder was; Reclaim fails as Replaced when ".." is now another folder.
    void Release();
    bool IsReleased() const { return released_; }
    bool ReclaimThrough(const HeldFolder &child);

    bool IsHeld() const { return fd_ >= 0; }
    const FolderFailure &Failure() const { return failure_; }
    int Descriptor() const { return fd_; }
    FileIdentity Identity() const { return identity_; }
    // The mount the folder lies on (a bind mount of the same volume has a
    // mount of its own, with the same device), 0 when the kernel cannot
    // tell; and whether the folder is the root of that mount.
    quint64 MountId() const { return mountId_; }
    bool IsMountRoot() const { return mountRoot_; }

    // Every entry but "." and "..", read afresh from the held folder.
    // identity is known for folders only. False with *failure set when the
    // folder cannot be read to its end.
    bool ForEachEntry(const std::function<void(const QByteArray &name, EntryKind kind,
                                               const FileIdentity &identity)> &visit,
                      FolderFailure *failure = nullptr) const;

    EntryStat StatEntry(const QByteArray &name) const;

    // A path to the entry name that goes through this hold, valid while the
    // hold lasts: "/proc/self/fd/N/name".
    QByteArray PathOf(const QByteArray &name) const;

    // Removes the empty subfolder name when it is still the folder expected.
    FolderFailure RemoveSubfolder(const QByteArray &name, const FileIdentity &expected) const;

private:
    // Takes fd as the hold's, with what the kernel says of it. False (fd
    // closed, failure_ set) when it cannot be examined.
    bool Adopt(int fd);

    int fd_ = -1;
    FileIdentity identity_;
    quint64 mountId_ = 0;
    bool mountRoot_ = false;
    bool released_ = false;
    FolderFailure failure_;
};
