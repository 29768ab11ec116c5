#pragma once

// How wide the step's vector loops run. Every width gives the same results to the bit (each
// lane does the scalar operations in the scalar order); the widest the processor has is used,
// and a test may cap it to compare the narrower forms with it.
enum class EVectorLanes { Four = 4, Eight = 8, Sixteen = 16 };

// The widest lanes this processor has, within any cap set below.
EVectorLanes VectorLanes();
// Caps the lanes (Sixteen lifts the cap).
void CapVectorLanes(EVectorLanes cap);
