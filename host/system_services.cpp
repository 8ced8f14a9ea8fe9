#include "host/system_services.h"

#include <chrono>
#include <thread>

#include "host/signals.h"

namespace host {

void SystemServices::take_over() { signals::take_over(); }

void SystemServices::give_back() { signals::give_back(); }

void SystemServices::pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

}  // namespace host
