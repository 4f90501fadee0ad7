/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call on the GUI thread. The signal handler writes the
 * signal number as one byte into a socket pair, and a QSocketNotifier on the read end calls `quit`
 * once for each byte it reads.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void WriteSignal(int signal) {
    const char byte = static_cast<char>(signal);
    // Nothing can be done about a full pipe inside a signal handler; a quit
    // already waits there.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void QuitOnTerminationSignals(std::function<void()> quit) {
    // A second call returns here and keeps the first `quit`, because the pipe is already open.
    if (signalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char byte;
        if (::read(signalPipe[0], &byte, 1) == 1) quit();
    });
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by one of these signals are restarted instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}
