// The unit-test executable's one copy of the allocation counter.
#include "common/AllocationCounterImpl.h"
