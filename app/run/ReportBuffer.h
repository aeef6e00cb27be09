// The report text of a run: one growing text with CR LF line ends and a
// fixed capacity. The walks append to it line by line; the report window's
// text area is only a view of it, fed with the new text now and then (by the
// window's timer), so an append costs the same at the last line as at the
// first and the window is not repainted per line.
#pragma once

#include <QString>
#include <QStringView>

class ReportBuffer {
public:
    // Characters. Far above the 500 that a full report gives back for the
    // closing lines: 8 M characters are about 300,000 file lines, which the
    // text area shows in about 80 MB.
    static constexpr qsizetype kDefaultCapacity = 8 * 1024 * 1024;

    explicit ReportBuffer(qsizetype capacity = kDefaultCapacity);

    qsizetype Capacity() const { return capacity_; }
    void SetCapacity(qsizetype capacity) { capacity_ = capacity; }

    // Appends unless the text would pass the capacity; then appends nothing
    // and returns false.
    bool Append(QStringView text);

    // Appends whatever the capacity says. Only for the few closing lines of
    // a run (its summary, the empty line of a stop), which must still fit
    // after a full report has been trimmed.
    void AppendClosing(QStringView text);

    // Cuts the last count characters (all of them when there are fewer).
    void CutTail(qsizetype count);
    void Clear();

    const QString &Text() const { return text_; }
    qsizetype Size() const { return text_.size(); }
    bool IsEmpty() const { return text_.isEmpty(); }

    // The view's side: text not yet shown, and whether the text that was
    // already shown has changed (a cut or a clear) so the view must start over.
    bool ViewNeedsReset() const { return viewReset_; }
    void ViewWasReset() { viewed_ = 0; viewReset_ = false; viewChop_ = 0; }
    // Characters the view must drop from its end first: a cut within the
    // last line it shows (a purge's progress word) spares it starting over.
    qsizetype ViewChop() const { return viewChop_; }
    void ViewWasChopped() { viewChop_ = 0; }
    QStringView Unviewed() const { return QStringView(text_).mid(viewed_); }
    void MarkViewed();

private:
    QString text_;
    qsizetype capacity_;
    qsizetype viewed_ = 0;
    bool viewReset_ = false;
    qsizetype viewChop_ = 0;
};
