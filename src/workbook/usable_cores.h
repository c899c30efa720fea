#pragma once

namespace somvara {

// How many processors this process may run on (its affinity, not all the machine has); at least 1.
int UsableCores();

}  // namespace somvara
