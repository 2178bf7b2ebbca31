#include "Entity.h"

namespace Zorva
{
    int64_t NextEntityId()
    {
        // Main thread only, like every record construction.
        static int64_t s_counter = 0;
        return s_counter++;
    }
}
