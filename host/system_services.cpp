#include "host/system_services.h"

#include <chrono>
#include <thread>

namespace host {

void SystemServices::pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

}  // namespace host
