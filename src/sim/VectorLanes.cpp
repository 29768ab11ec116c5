/*
 * Picks the vector width as the smaller of what the processor offers and a settable cap.
 */
#include "sim/VectorLanes.h"

namespace {

EVectorLanes ProcessorLanes()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx512f"))
        return EVectorLanes::Sixteen;
    if (__builtin_cpu_supports("avx2"))
        return EVectorLanes::Eight;
#endif
    return EVectorLanes::Four;
}

EVectorLanes g_LaneCap = EVectorLanes::Sixteen;

} // namespace

EVectorLanes VectorLanes()
{
    // Detected once, while the cap is read on every call, so a later cap still takes effect.
    static const EVectorLanes s_Processor = ProcessorLanes();
    return static_cast<int>(s_Processor) < static_cast<int>(g_LaneCap) ? s_Processor : g_LaneCap;
}

void CapVectorLanes(EVectorLanes cap)
{
    g_LaneCap = cap;
}
