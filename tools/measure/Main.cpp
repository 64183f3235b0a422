#include "Datasheet.h"
#include "PresetSheet.h"

#include <cstring>
#include <iostream>

// velto-measure [--out FOLDER] [--presets]: measures the tape engine and writes one CSV per
// datasheet figure; with --presets, prints the factory presets' figures instead.
int main (int argc, char* argv[])
{
    std::filesystem::path folder = VELTO_MEASURE_DEFAULT_OUT;
    bool presets = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--out") == 0 && i + 1 < argc)
            folder = argv[++i];
        else if (std::strcmp (argv[i], "--presets") == 0)
            presets = true;
        else
        {
            std::cerr << "usage: velto-measure [--out FOLDER] [--presets]   (default " << VELTO_MEASURE_DEFAULT_OUT
                      << ")\n";
            return 2;
        }
    }

    if (presets)
    {
        std::error_code folderError;
        std::filesystem::create_directories (folder, folderError);
        const auto sheet = measure::presetSheet();
        for (const auto& row : sheet.rows)
        {
            for (const auto& cell : row)
                std::cout << cell << (&cell == &row.back() ? "\n" : " | ");
        }
        return measure::writeCsv (folder / "presets.csv", sheet) ? 0 : 1;
    }

    std::error_code error;
    std::filesystem::create_directories (folder, error);
    const auto tables = measure::measureDatasheet ([] (const std::string& name)
                                                   { std::cout << "velto-measure: measuring " << name << std::endl; });
    for (const auto& [name, table] : tables)
    {
        if (!measure::writeCsv (folder / name, table))
        {
            std::cerr << "velto-measure: error: cannot write " << (folder / name) << "\n";
            return 1;
        }
    }
    std::cout << "velto-measure: wrote " << tables.size() << " tables to " << folder.string() << std::endl;
    return 0;
}
