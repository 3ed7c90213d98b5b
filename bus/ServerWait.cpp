#include "bus/ServerWait.h"

namespace {
int g_depth = 0;
}

void ServerWait::Enter() { ++g_depth; }

void ServerWait::Leave()
{
    if (g_depth > 0) --g_depth;
}

bool ServerWait::Underway() { return g_depth > 0; }
