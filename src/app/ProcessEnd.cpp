/*
 * Flushes standard output and error by hand, since _Exit runs no destructors or exit handlers.
 */
#include "app/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

void endWithoutTeardown(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
