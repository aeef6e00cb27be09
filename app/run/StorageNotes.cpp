#include "run/StorageNotes.h"

#include "platform/StorageSentences.h"
#include "run/PurgeConfirmationText.h"

namespace {

// A mount point is named by whoever mounted it (a user may mount a FUSE
// file system on a folder of any name): control characters are shown as
// the mount table writes them, so no name can break or fake a report line.
QString ShownVolume(const QString &mountPoint)
{
    QString shown;
    for (const QChar c : mountPoint) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            shown += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace

StorageNotes::StorageNotes(StorageFacts facts)
    : facts_(std::move(facts))
{
}

QStringList StorageNotes::LinesBefore(const QString &folder, const QString &name)
{
    if (facts_.procRoot.isEmpty())
        return {};
    if (!tableRead_) {
        tableRead_ = true;
        if (std::optional<QList<MountEntry>> table = ReadMountTable(nullptr, facts_.procRoot))
            table_ = *table;
    }
    // A walk meets the files of one folder one after another.
    if (folder != folder_ || !folderWhere_) {
        folder_ = folder;
        folderWhere_ = NearestExistingPath(folder);
        const MountEntry *found =
            folderWhere_ ? MountHolding(table_, folderWhere_->canonicalPath, folderWhere_->device) : nullptr;
        folderVolume_ = found ? found - table_.constData() : -1;
    }
    if (folderVolume_ < 0)
        return {};
    const MountEntry *volume = &table_.at(folderVolume_);

    const QString key = QStringLiteral("%1:%2 %3").arg(volume->major).arg(volume->minor).arg(volume->mountPoint);
    auto known = volumes_.find(key);
    if (known == volumes_.end())
        known = volumes_.insert(key, AssessVolume(table_, *volume, facts_));
    QString path = folderWhere_->canonicalPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name;

    QStringList lines;
    for (const StorageFinding &finding : FindingsForPath(*known, path, facts_)) {
        const QString told = key + QLatin1Char('\n') + QString::number(int(finding.reason));
        if (told_.contains(told))
            continue;
        told_.insert(told);
        lines.append(QStringLiteral("Note on ") + ShownVolume(volume->mountPoint) + QStringLiteral(": ")
                     + StorageSentence(finding));
    }
    return lines;
}

QStringList PurgeTargetNotes(const QString &folder, const QString &filespec, bool subdirectories,
                             const StorageFacts &facts)
{
    // One file named, no subfolders: the file's own flags count (a No_COW
    // file in a copy-on-write folder, or the reverse).
    const bool oneFile = !subdirectories && !IsMultipleFiles(filespec) && !filespec.isEmpty();
    QString path = folder;
    if (oneFile)
        path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + filespec;
    return StorageSentencesForPath(path, facts);
}
