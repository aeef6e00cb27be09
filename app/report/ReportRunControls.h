// What the safety dialogs change in the report window of the running purge:
// its Stop and Pause buttons, its stop and "purge remaining files" flags and
// its status label. The report window implements this; the dialogs know
// nothing else of it, so they can be tried out on their own.
#pragma once

class ReportRunControls {
public:
    virtual ~ReportRunControls() = default;

    // cmdStop and cmdPauseContinue.
    virtual void SetStopPauseVisible(bool visible) = 0;
    // blnPurgeRemainingFiles = true: no further per-file confirmation.
    virtual void PurgeRemainingFiles() = 0;
    // blnStop = true and the status label reads "Stopped".
    virtual void StopRun() = 0;
    // blnPurgeFiles: the run is a purge (not a listing).
    virtual bool IsPurgeRun() const = 0;
};
