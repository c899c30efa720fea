/*
 * Counts the CPUs in the calling thread's affinity mask, falling back to hardware_concurrency,
 * which may return 0, then to 1.
 */
#include "workbook/usable_cores.h"

#include <sched.h>

#include <thread>

namespace somvara {

int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace somvara
