#pragma once

#include <QObject>

#include <atomic>
#include <csignal>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, which end a desktop session, a system or a terminal, announced
// on the GUI thread: the handler only writes a byte into a pipe that a socket notifier reads.
// A signal ignored at the start (nohup, a shell) stays ignored. One object at a time; the
// handlers stay when it goes, so that up to the process's exit a further signal only marks
// itself received.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // One of the signals arrived, announced or not yet.
    static bool IsReceived();

signals:
    void received();

private:
    static void Handle(int signalNumber);
    void ReadPipe();

    static constexpr int signalNumbers[] = {SIGTERM, SIGINT, SIGHUP};
    static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
    // -1 while no object listens.
    static std::atomic<int> pipeWriteEnd;
    // Handlers that may still write into the pipe.
    static std::atomic<int> handlersWriting;
    static volatile std::sig_atomic_t receivedFlag;

    int pipeReadEnd;
    QSocketNotifier* notifier;
};
