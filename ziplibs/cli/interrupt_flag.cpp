#include "interrupt_flag.h"

#include <csignal>

namespace tarn::cli {

namespace {

volatile std::sig_atomic_t requested = 0;

void on_interrupt(int)
{
    requested = 1;
}

} // namespace

void install_interrupt_handler()
{
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for input returns at once and the operation stops.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupt_requested()
{
    return requested != 0;
}

} // namespace tarn::cli
