#pragma once

#include <QObject>

#include <csignal>
#include <iterator>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, which end a desktop session, a system or a terminal, announced
// on the GUI thread: the handler only writes a byte into a pipe that a socket notifier reads.
// One object at a time; it puts the former handlers back when it goes.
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
    static int pipeWriteEnd;
    static volatile std::sig_atomic_t receivedFlag;

    int pipeReadEnd;
    QSocketNotifier* notifier;
    struct sigaction previousActions[std::size(signalNumbers)];
};
