#pragma once

#include "Csv.h"

namespace measure
{
// The factory presets measured as the datasheet measures the tapes: maximum output level, A-weighted
// signal-to-noise ratio re that level, weighted wow and flutter, and the response at 10 kHz
// relative to 1 kHz (at −20 dBFS), each at the preset's own settings, Mix included.
CsvTable presetSheet();
} // namespace measure
