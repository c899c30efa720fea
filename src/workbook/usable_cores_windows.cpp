/*
 * Counts the set bits of the process affinity mask; if the call fails or the mask is empty,
 * hardware_concurrency or finally 1 is used.
 */
#include "workbook/usable_cores.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace somvara {

int UsableCores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0)
        return std::popcount(static_cast<unsigned long long>(process));
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace somvara
