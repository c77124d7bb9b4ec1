/*
 * Turns an asynchronous signal into a Qt signal by way of a pipe. The handler sets a flag and
 * writes one byte, the event loop sees the pipe readable, and ReadPipe empties it and emits
 * received. The write end and the flag are static because a signal handler gets no object pointer.
 */
#include "TerminationSignals.h"

#include "Assert.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int TerminationSignals::pipeWriteEnd = -1;
volatile std::sig_atomic_t TerminationSignals::receivedFlag = 0;

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), pipeReadEnd(-1), notifier(nullptr)
{
    ZORVIK_ASSERT(pipeWriteEnd < 0);
    int ends[2];
    // Without a pipe the signals keep their former effect.
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    pipeReadEnd = ends[0];
    pipeWriteEnd = ends[1];
    receivedFlag = 0;
    notifier = new QSocketNotifier(pipeReadEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadPipe);

    // The handlers go in last, once the pipe and the flag are ready for them.
    struct sigaction action{};
    action.sa_handler = &TerminationSignals::Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(signalNumbers); ++i)
        sigaction(signalNumbers[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (pipeReadEnd < 0)
        return;
    // The former handlers return before the pipe is closed, so that Handle does not write to a
    // closed or reused descriptor.
    for (std::size_t i = 0; i < std::size(signalNumbers); ++i)
        sigaction(signalNumbers[i], &previousActions[i], nullptr);
    delete notifier;
    close(pipeReadEnd);
    close(pipeWriteEnd);
    pipeWriteEnd = -1;
}

bool TerminationSignals::IsReceived()
{
    return receivedFlag != 0;
}

// Only async-signal-safe calls here. A full pipe loses nothing: one byte is enough.
void TerminationSignals::Handle(int)
{
    // write may change errno under the code that the signal interrupted.
    const int savedErrno = errno;
    receivedFlag = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeWriteEnd, &byte, 1);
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
