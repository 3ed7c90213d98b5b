#pragma once
// The handlers of the program's crash and end signals as the about tests' main set them before
// the web engine existed (AboutTestMain.cpp).
#include <vector>

// The signals whose handler has been replaced since.
std::vector<int> SignalsTakenSinceStart();
