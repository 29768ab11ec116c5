/*
 * Builds two particle systems entirely from the commands their constructors add. Both lists age
 * the particles and drop expired ones ahead of the steps that move, recolour and resize them.
 */
#include "particles/EffectSystems.h"

#include "particles/ParticleCommands.h"

CFireMassParticleSystem::CFireMassParticleSystem(CRandomGenerator& random, int32_t capacity, bool growable, bool local,
                                                 bool cullOffscreen)
    : CParticleSystem(random, capacity, growable, local, cullOffscreen)
{
    AddCommand(std::make_unique<CParticleSystemCmd_Age>());
    AddCommand(std::make_unique<CParticleSystemCmd_KillOld>(1.25f, false));
    AddCommand(std::make_unique<CParticleSystemCmd_Move>());
    // The duration matches the kill age: red starting at 1.0 loses 0.32 a second and reaches 0.6
    // at 1.25 s.
    AddCommand(std::make_unique<CParticleSystemCmd_LinearColorRamp>(Color4{0.6f, 0.3f, 1.0f, 0.0f},
                                                                    Color4{1.0f, 1.0f, 1.0f, 1.0f}, 1.25f));
    AddCommand(std::make_unique<CParticleSystemCmd_GeometricSizeRamp>(-0.75f));
}

CCollisionParticleSystem::CCollisionParticleSystem(CRandomGenerator& random, int32_t capacity, bool growable,
                                                   bool local, bool cullOffscreen)
    : CParticleSystem(random, capacity, growable, local, cullOffscreen)
{
    AddCommand(std::make_unique<CParticleSystemCmd_Age>());
    AddCommand(std::make_unique<CParticleSystemCmd_KillOld>(0.3f, false));
    AddCommand(std::make_unique<CParticleSystemCmd_Move>());
    // Without a fade-in the fade starts at the peak. Its fraction, age / 0.3, has no upper limit,
    // so older particles must be gone first.
    AddCommand(std::make_unique<CParticleSystemCmd_InOutColorTimeRamp>(0.0f, 0.3f));
    AddCommand(std::make_unique<CParticleSystemCmd_GeometricSizeRamp>(5.0f));
}
