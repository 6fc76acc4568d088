// The termination request (internal/termination.h): an async-signal-safe handler sets a flag and writes a
// byte into a pipe whose reading end the message loops may watch.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "internal/termination.h"

namespace {

std::atomic<bool> g_requested{false};
int g_pipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const int saved = errno;
    g_requested.store(true);
    const char byte = 1;
    if (g_pipe[1] >= 0) {
        [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

namespace plat {

void CatchTerminationSignals() {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on; the handler runs once, and the next signal has its default effect.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

bool TerminationRequested() { return g_requested.load(); }

int TerminationDescriptor() { return g_pipe[0]; }

}  // namespace plat
