#include "cli/TerminalHost.h"

#include "platform/NameBytes.h"
#include "platform/WriteAll.h"
#include "run/SafetyQuestionTexts.h"
#include "scrambling/ScrambledTexts.h"
#include "scrambling/Scrambling.h"
#include "util/PathText.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// A signal handler has no context to reach but static storage.
std::atomic<bool> stopSignalled{false};

void OnStopSignal(int)
{
    stopSignalled.store(true);
    static const char note[] = "\nStopping after the current files; once more ends the program at once.\n";
    const ssize_t written = ::write(2, note, sizeof note - 1);
    (void)written;
}

// A hang-up is no user at the keys: the shell passes it on and the kernel
// sends it again when the session's leader ends, so a second one must not
// end the program halfway through a file as a second Ctrl+C does.
void OnHangUp(int)
{
    stopSignalled.store(true);
    static const char note[] = "\nHung up: stopping after the current files.\n";
    const ssize_t written = ::write(2, note, sizeof note - 1);
    (void)written;
}

QString Plain(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool Is(const std::optional<QString> &answer, const char *shortForm, const char *longForm)
{
    return answer && (*answer == QLatin1String(shortForm) || *answer == QLatin1String(longForm));
}

} // namespace

void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for its answer hears the signal.
    // SA_RESETHAND: the second signal ends the program as usual.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // Started with hang-ups ignored (nohup), the run goes on to its end.
    struct sigaction previous = {};
    if (::sigaction(SIGHUP, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
        struct sigaction hangUp = {};
        hangUp.sa_handler = OnHangUp;
        sigemptyset(&hangUp.sa_mask);
        ::sigaction(SIGHUP, &hangUp, nullptr);
    }
}

bool StopSignalled()
{
    return stopSignalled.load();
}

TerminalHost::TerminalHost(const Settings &settings)
    : settings_(settings)
{
}

bool TerminalHost::Write(int fd, const QByteArray &bytes)
{
    return WriteAll(fd, bytes);
}

void TerminalHost::WriteLines()
{
    const qsizetype end = pending_.lastIndexOf(QStringLiteral("\r\n"));
    if (end < 0)
        return;
    const QString lines = Plain(pending_.left(end + 2));
    pending_.remove(0, end + 2);
    if (outputFailed_)
        return;
    ClearProgress();
    if (!Write(settings_.output, lines.toLocal8Bit())) {
        outputError_ = errno;
        outputFailed_ = true;
    }
}

bool TerminalHost::AppendReport(QStringView text)
{
    pending_ += text;
    WriteLines();
    return true;
}

void TerminalHost::AppendClosing(QStringView text)
{
    AppendReport(text);
}

void TerminalHost::CutReport(qsizetype characters)
{
    // Only the line in hand can be cut: the report never fills here, so
    // nothing asks for it.
    pending_.chop(qMin(characters, pending_.size()));
}

YieldAnswer TerminalHost::Yield()
{
    return StopSignalled() || outputFailed_ ? YieldAnswer::Stop : YieldAnswer::GoOn;
}

YieldAnswer TerminalHost::WaitOutPause()
{
    return Yield();
}

void TerminalHost::ClearProgress()
{
    if (!progressShown_)
        return;
    progressShown_ = false;
    Write(settings_.messages, QByteArrayLiteral("\r\033[K"));
}

void TerminalHost::Message(const QString &text)
{
    ClearProgress();
    Write(settings_.messages, (Plain(text) + QLatin1Char('\n')).toLocal8Bit());
}

std::optional<QString> TerminalHost::Ask(const QString &prompt)
{
    ClearProgress();
    Write(settings_.messages, Plain(prompt).toLocal8Bit());
    QByteArray line;
    for (;;) {
        char c;
        const ssize_t n = ::read(settings_.input, &c, 1);
        if (n == 1) {
            if (c == '\n')
                break;
            line += c;
            continue;
        }
        if (n < 0 && errno == EINTR && !StopSignalled())
            continue;
        Write(settings_.messages, QByteArrayLiteral("\n"));
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line).trimmed().toLower();
}

PurgeQueryAnswer TerminalHost::AskSensitiveExtension(const QString &, const QString &question)
{
    if (settings_.force)
        return PurgeQueryAnswer::Yes;
    if (!CanAsk())
        return PurgeQueryAnswer::NotAsked;
    const std::optional<QString> answer =
        Ask(question + QStringLiteral("\n[y]es, [n]o, [c]ancel the purge (no): "));
    if (!answer || Is(answer, "c", "cancel"))
        return PurgeQueryAnswer::Cancel;
    return Is(answer, "y", "yes") ? PurgeQueryAnswer::Yes : PurgeQueryAnswer::No;
}

AntiVirusAnswer TerminalHost::AdviseAntiVirus(const QString &path)
{
    if (!adviceOn_)
        return AntiVirusAnswer::GoOn;
    if (!CanAsk())
        return AntiVirusAnswer::NotAsked;
    std::optional<QString> answer =
        Ask(AntiVirusQuestionText() + QStringLiteral("\n[y]es, [n]o, [d]on't know (don't know): "));
    if (!answer)
        return AntiVirusAnswer::StopRun;
    if (Is(answer, "n", "no")) {
        adviceOn_ = false;
        return AntiVirusAnswer::GoOn;
    }
    answer = Ask(PurgeWarningAdviceText(path)
                 + QStringLiteral("\n[c]ontinue, [s]top: cancel purge operation, "
                                  "[d]on't display this advice again during this operation (continue): "));
    if (Is(answer, "d", "don't")) {
        adviceOn_ = false;
        return AntiVirusAnswer::GoOn;
    }
    if (answer && !Is(answer, "s", "stop"))
        return AntiVirusAnswer::GoOn;
    Message(Unscramble(strScrambledAntiVirusCancelNotice));
    return AntiVirusAnswer::StopRun;
}

ConfirmAnswer TerminalHost::ConfirmFile(const QString &path)
{
    // The command line refuses --confirm without a terminal; should the
    // terminal go away, nothing is confirmed.
    if (!settings_.interactive)
        return ConfirmAnswer::No;
    const std::optional<QString> answer =
        Ask(QStringLiteral("Purge this file?\n") + path
            + QStringLiteral("\n[y]es, [n]o, [a]ll: this file and all subsequent files, [s]top this purge (no): "));
    if (!answer || Is(answer, "s", "stop"))
        return ConfirmAnswer::Stop;
    if (Is(answer, "a", "all"))
        return ConfirmAnswer::YesToAll;
    return Is(answer, "y", "yes") ? ConfirmAnswer::Yes : ConfirmAnswer::No;
}

ReadOnlyAnswer TerminalHost::AllowReadOnly(const QString &path)
{
    if (!CanAsk())
        return ReadOnlyAnswer::NotAsked;
    const std::optional<QString> answer =
        Ask(path + QStringLiteral(" is read-only.\nMake it writable and purge it? [y]es, [n]o (no): "));
    return Is(answer, "y", "yes") ? ReadOnlyAnswer::Yes : ReadOnlyAnswer::No;
}

bool TerminalHost::ReportFull(RunKind)
{
    // Standard output has no capacity; AppendReport never fails.
    return true;
}

void TerminalHost::TellFailure(const QString &text)
{
    Message(QStringLiteral("quillon: ") + ShownText(text));
}

void TerminalHost::FolderEntered(const QString &, qint64)
{
}

void TerminalHost::FileStarted(const QString &, bool)
{
    // The file's line reaches standard output complete, with its outcome;
    // the progress line on standard error says the file is being purged.
}

void TerminalHost::ShowFileProgress(const QString &path, qint64 done, qint64 total, const QString &detail)
{
    if (!settings_.progress || total <= 0)
        return;
    const QString line = QStringLiteral("\r") + FileNameOfPath(path) + QLatin1Char(' ')
        + Unscramble(strScrambledProgressWord) + QLatin1Char(' ')
        + (detail.isEmpty() ? QString::number(done * 100 / total) + QLatin1Char('%') : detail)
        + QStringLiteral("\033[K");
    progressShown_ = true;
    Write(settings_.messages, line.toLocal8Bit());
}

void TerminalHost::FileFinished()
{
    ClearProgress();
}

void TerminalHost::FileRecorded(const RecordedFile &file)
{
    if (record_)
        record_->AddFile(file);
}

void TerminalHost::VolumeTrimmed(quint64 mountId, const RecordedTrim &trim)
{
    if (record_)
        record_->SetTrim(mountId, trim);
}
