#include "platform/WriteAll.h"

#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> signalsCaught{0};

void OnSignal(int) { signalsCaught.fetch_add(1); }

QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

} // namespace

class WriteAllTest : public QObject {
    Q_OBJECT
private slots:
    void interruptedAndCutShortWritesAreContinued();
    void failuresGiveTheirErrno();
};

// The pipe is full before the call, so the first signal interrupts a write
// that has done nothing (EINTR, no SA_RESTART); the later ones cut writes
// short after part of their bytes.
void WriteAllTest::interruptedAndCutShortWritesAreContinued()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous = {};
    QCOMPARE(::sigaction(SIGUSR1, &action, &previous), 0);

    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const int flags = ::fcntl(fds[1], F_GETFL);
    QVERIFY(::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK) == 0);
    QByteArray filled;
    const QByteArray block(4096, 'f');
    for (;;) {
        const ssize_t n = ::write(fds[1], block.constData(), size_t(block.size()));
        if (n <= 0)
            break;
        filled += block.left(n);
    }
    QVERIFY(::fcntl(fds[1], F_SETFL, flags) == 0);

    const QByteArray payload = Pattern(1 << 20);
    QByteArray received;
    const pthread_t writer = ::pthread_self();
    signalsCaught = 0;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::pthread_kill(writer, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Signals while the writer waits for room, halfway through its
        // bytes: the write returns what it has done so far.
        qsizetype nextSignal = filled.size() + (64 << 10);
        char buffer[1000];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            received.append(buffer, n);
            if (received.size() >= nextSignal && nextSignal < filled.size() + payload.size() / 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ::pthread_kill(writer, SIGUSR1);
                nextSignal += 128 << 10;
            }
        }
    });
    const bool written = WriteAll(fds[1], payload);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    ::sigaction(SIGUSR1, &previous, nullptr);

    QVERIFY(written);
    QVERIFY(signalsCaught.load() >= 2);
    QCOMPARE(received.size(), filled.size() + payload.size());
    QVERIFY(received == filled + payload);
}

void WriteAllTest::failuresGiveTheirErrno()
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    QVERIFY(full >= 0);
    errno = 0;
    QVERIFY(!WriteAll(full, QByteArrayLiteral("lost")));
    QCOMPARE(errno, ENOSPC);
    ::close(full);

    // A reader that has gone: with SIGPIPE ignored, as the terminal host
    // runs, the write fails instead of ending the program.
    void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    ::close(fds[0]);
    errno = 0;
    QVERIFY(!WriteAll(fds[1], QByteArrayLiteral("gone")));
    QCOMPARE(errno, EPIPE);
    ::close(fds[1]);
    ::signal(SIGPIPE, previous);
}

QTEST_GUILESS_MAIN(WriteAllTest)
#include "WriteAll_test.moc"
