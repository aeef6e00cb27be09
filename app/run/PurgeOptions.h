// The options of a purge run. The purge confirmation window fills the five
// it shows when the user confirms a purge; the report window reads them
// live, through a pointer, at the step that uses each one. The read-back of
// each file's last pass is on unless the command line turns it off
// (--no-verify); the window has no box for it.
#pragma once

struct PurgeOptions {
    bool blnPurgeSlack = false;
    bool blnDoNotDeletePurgedFiles = false;
    bool blnOKToPurgeReadOnlyFiles = false;
    bool blnFolderNamesOnly = false;
    bool blnDeleteEmptyFolders = false;
    bool blnVerifyLastPass = true;
};
