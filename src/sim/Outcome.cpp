// The outcome test that ends every world step: won, hopeless, the exit countdown. It comes
// with the level lifecycle; until then a level never ends by itself.

#include "sim/World.h"

void CDavodavuva::EvaluateOutcome(float dt, float h)
{
    (void)dt;
    (void)h;
}
