#include "TerminationSignals.h"

#include "Assert.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

std::atomic<int> TerminationSignals::pipeWriteEnd{-1};
std::atomic<int> TerminationSignals::handlersWriting{0};
volatile std::sig_atomic_t TerminationSignals::receivedFlag = 0;

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), pipeReadEnd(-1), notifier(nullptr)
{
    ZORVIK_ASSERT(pipeWriteEnd < 0);
    int ends[2];
    // Without a pipe the signals keep their former effect.
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    pipeReadEnd = ends[0];
    receivedFlag = 0;
    notifier = new QSocketNotifier(pipeReadEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadPipe);
    pipeWriteEnd = ends[1];

    struct sigaction action{};
    action.sa_handler = &TerminationSignals::Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : signalNumbers)
    {
        struct sigaction current{};
        if (sigaction(signalNumber, nullptr, &current) != 0)
            continue;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (pipeReadEnd < 0)
        return;
    // A handler that saw the write end finishes its write before the end is closed; one that
    // comes later sees -1. Handlers never wait, so this ends even on the handler's own thread.
    const int writeEnd = pipeWriteEnd.exchange(-1);
    while (handlersWriting != 0)
        sched_yield();
    delete notifier;
    close(pipeReadEnd);
    close(writeEnd);
}

bool TerminationSignals::IsReceived()
{
    return receivedFlag != 0;
}

// Only async-signal-safe calls here. A full pipe loses nothing: one byte is enough.
void TerminationSignals::Handle(int)
{
    const int savedErrno = errno;
    receivedFlag = 1;
    ++handlersWriting;
    const int writeEnd = pipeWriteEnd;
    if (writeEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    }
    --handlersWriting;
    errno = savedErrno;
}

void TerminationSignals::ReadPipe()
{
    char bytes[64];
    // Bytes of several signals are taken together and give one announcement; O_NONBLOCK ends the
    // loop at an empty pipe.
    while (read(pipeReadEnd, bytes, sizeof bytes) > 0)
    {
    }
    emit received();
}
