// Where a path stands on the file system even when its last parts do not
// exist yet: the nearest folder or file along it that does, with links
// resolved, and the device it lies on. A volume is asked about through that
// existing part, as a path on a drive can be asked about before it exists.
#pragma once

#include <QString>
#include <optional>

struct ExistingPath {
    QString canonicalPath;   // absolute, links resolved
    quint64 device = 0;      // st_dev
};

// absolutePath must begin with "/". nullopt with errno in *error when no
// part of the path can be reached (a folder on the way may not be searched).
std::optional<ExistingPath> NearestExistingPath(const QString &absolutePath, int *error = nullptr);
