#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace measure
{

// A table of text cells with a header row, written as comma-separated values.
struct CsvTable
{
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// Enough digits for any figure we plot; non-finite values as "inf", "-inf" or "nan".
std::string formatNumber (double value);

bool writeCsv (const std::filesystem::path& file, const CsvTable& table);
CsvTable readCsv (const std::filesystem::path& file);

} // namespace measure
