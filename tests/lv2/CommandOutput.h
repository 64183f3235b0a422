#pragma once

#include <string>

// What a command printed on its standard output (lv2info, lv2ls).
std::string commandOutput (const std::string& command);
