#pragma once

#include <cstddef>
#include <cstdint>

// libFuzzer's entry point, which each target defines and libFuzzer's driver calls.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
