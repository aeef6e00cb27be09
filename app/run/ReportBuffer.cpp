/*
 * Keeps the report text together with how much of it the view has shown, so that a cut or a clear
 * tells the view either to drop some characters or to start over.
 */
#include "run/ReportBuffer.h"

ReportBuffer::ReportBuffer(qsizetype capacity) : capacity_(capacity) {}

bool ReportBuffer::Append(QStringView text)
{
    if (text_.size() + text.size() > capacity_)
        return false;
    text_.append(text);
    return true;
}

void ReportBuffer::AppendClosing(QStringView text)
{
    text_.append(text);
}

void ReportBuffer::CutTail(qsizetype count)
{
    const qsizetype kept = text_.size() - qMin(count, text_.size());
    if (viewed_ > kept) {
        // 26 characters shown on one line and 11 cut: kept and viewed_ become 15, viewChop_ grows
        // by 11.
        const QStringView shownAndCut = QStringView(text_).mid(kept, viewed_ - kept);
        if (!viewReset_ && !shownAndCut.contains(u'\r') && !shownAndCut.contains(u'\n')) {
            viewChop_ += viewed_ - kept;
            viewed_ = kept;
        } else {
            viewed_ = 0;
            viewReset_ = true;
            viewChop_ = 0;
        }
    }
    text_.chop(text_.size() - kept);
}

void ReportBuffer::Clear()
{
    // Keep the allocation: the next run usually writes about as much again.
    text_.resize(0);
    viewed_ = 0;
    viewReset_ = true;
    viewChop_ = 0;
}

void ReportBuffer::MarkViewed()
{
    viewed_ = text_.size();
    viewReset_ = false;
    viewChop_ = 0;
}
