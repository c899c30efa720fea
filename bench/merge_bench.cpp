// Merges 1,000,000 sheet lines with many distinct keys, then writes the rows as a
// declaration document and reads it back; prints the time of each step.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <sstream>
#include <string>

#include "declaration/row.h"
#include "ffdata/reader.h"
#include "ffdata/writer.h"

namespace {

// wall time and the process's processor time, since the machine may be shared
struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();

    std::string Elapsed() const
    {
        double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        double cpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
        char text[64];
        std::snprintf(text, sizeof text, "%.2f s (processor %.2f s)", wallSeconds, cpuSeconds);
        return text;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace somvara;
    const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
    const long keys = argc > 2 ? std::stol(argv[2]) : 400000;
    const NumberFormat format{','};

    RowLists lists;
    Stopwatch watch;
    long merged = 0;
    for (long i = 0; i < lines; ++i) {
        long key = (i * 7919) % keys;  // every key comes back, spread over the run
        TEilute row;
        row.slot(1) = std::to_string(38000000000 + key);
        row.slot(2) = "1";
        row.slot(3) = "VARDENIS PAVARDENIS " + std::to_string(key % 1000);
        row.slot(4) = "A";
        row.slot(5) = key % 2 == 0 ? "01" : "02";
        row.slot(8) = std::to_string(i % 1000) + ",25";
        row.slot(9) = "0";
        row.slot(10) = "1,00";
        if (MergeRowL(lists.EilutesL, row, format))
            ++merged;
        else
            AppendRowL(lists.EilutesL, row);
    }
    std::printf("merge: %ld lines, %zu rows (%ld summed) in %s\n", lines, lists.EilutesL.size(), merged,
                watch.Elapsed().c_str());

    watch = Stopwatch();
    std::ostringstream out;
    WriteDeclaration(out, lists, {"Uab", std::string("1"), "2023"}, {});
    const std::string document = out.str();
    std::printf("write: %zu rows, %.1f MB in %s\n", lists.EilutesL.size(), static_cast<double>(document.size()) / 1e6,
                watch.Elapsed().c_str());

    watch = Stopwatch();
    RowLists readBack;
    DocumentHeader header;
    ImportFFDataText(document, readBack, header);
    std::printf("read: %zu rows in %s\n", readBack.EilutesL.size(), watch.Elapsed().c_str());
    return readBack.EilutesL.size() == lists.EilutesL.size() ? 0 : 1;
}
