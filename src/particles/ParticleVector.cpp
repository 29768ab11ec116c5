/*
 * Draws random vectors one component at a time from the caller's generator.
 */
#include "particles/ParticleVector.h"

#include "core/Random.h"

Vector3 RandomInBox(CRandomGenerator& random, float x)
{
    Vector3 v;
    v.x = random.RandomFloat(-x, x);
    v.y = random.RandomFloat(-x, x);
    v.z = random.RandomFloat(-x, x);
    return v;
}

Vector3 RandomInUnitBall(CRandomGenerator& random)
{
    Vector3 v;
    // The ball fills about 52% of the box, so two tries are usual.
    do {
        v = RandomInBox(random, 1.0f);
    } while (LengthSquared(v) > 1.0f);
    return v;
}
