#include "Csv.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace measure
{

namespace
{
std::vector<std::string> splitLine (const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream stream (line);
    std::string cell;
    while (std::getline (stream, cell, ','))
        cells.push_back (cell);
    return cells;
}

void writeRow (std::ofstream& out, const std::vector<std::string>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i)
        out << (i == 0 ? "" : ",") << cells[i];
    out << '\n';
}
} // namespace

std::string formatNumber (double value)
{
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf (text, sizeof text, "%.7g", value);
    return text;
}

bool writeCsv (const std::filesystem::path& file, const CsvTable& table)
{
    std::ofstream out (file);
    writeRow (out, table.header);
    for (const auto& row : table.rows)
        writeRow (out, row);
    return static_cast<bool> (out);
}

CsvTable readCsv (const std::filesystem::path& file)
{
    CsvTable table;
    std::ifstream in (file);
    std::string line;
    if (std::getline (in, line))
        table.header = splitLine (line);
    while (std::getline (in, line))
        table.rows.push_back (splitLine (line));
    return table;
}

} // namespace measure
