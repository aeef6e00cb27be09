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
    text_.chop(qMin(count, text_.size()));
    if (viewed_ > text_.size()) {
        viewed_ = 0;
        viewReset_ = true;
    }
}

void ReportBuffer::Clear()
{
    // Keep the allocation: the next run usually writes about as much again.
    text_.resize(0);
    viewed_ = 0;
    viewReset_ = true;
}

void ReportBuffer::MarkViewed()
{
    viewed_ = text_.size();
    viewReset_ = false;
}
