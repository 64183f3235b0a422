#include "Datasheet.h"

#include <cstring>
#include <iostream>

// velto-measure [--out FOLDER]: measures the tape engine and writes one CSV per datasheet figure.
int main (int argc, char* argv[])
{
    std::filesystem::path folder = VELTO_MEASURE_DEFAULT_OUT;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--out") == 0 && i + 1 < argc)
            folder = argv[++i];
        else
        {
            std::cerr << "usage: velto-measure [--out FOLDER]   (default " << VELTO_MEASURE_DEFAULT_OUT << ")\n";
            return 2;
        }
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
