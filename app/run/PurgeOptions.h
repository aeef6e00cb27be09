// The five options of a purge run. The purge confirmation window fills them
// when the user confirms a purge; the report window reads them live, through
// a pointer, at the step that uses each one.
#pragma once

struct PurgeOptions {
    bool blnPurgeSlack = false;
    bool blnDoNotDeletePurgedFiles = false;
    bool blnOKToPurgeReadOnlyFiles = false;
    bool blnFolderNamesOnly = false;
    bool blnDeleteEmptyFolders = false;
};
