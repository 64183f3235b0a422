#pragma once

#include "Csv.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace measure
{

struct NamedTable
{
    std::string fileName;
    CsvTable table;
};

// Every datasheet measurement of the tape engine, one table per figure. `progress` hears the name
// of each table as it starts.
std::vector<NamedTable> measureDatasheet (const std::function<void (const std::string&)>& progress = {});

} // namespace measure
