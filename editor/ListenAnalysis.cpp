#include "Content.h"

namespace zvui
{
    // Placeholder until the listen analysis is built.
    void Content::stepListenAnalysis (double) {}
}
