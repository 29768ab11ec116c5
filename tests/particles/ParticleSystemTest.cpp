// The command-driven systems: their storage, their operators and the two effect systems.

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/Random.h"
#include "particles/Domains.h"
#include "particles/EffectSystems.h"
#include "particles/ParticleCommands.h"

namespace {

// A system with no commands of its own (the tests add theirs).
class CBareSystem : public CParticleSystem {
public:
    CBareSystem(CRandomGenerator& random, int32_t capacity, bool growable)
        : CParticleSystem(random, capacity, growable, false, false)
    {
    }
    EParticleRenderer RendererKind() const override { return EParticleRenderer::FireMass; }
};

// The x position doubles as a tag: the tests use it to recognise a particle after its storage has
// been moved or copied.
Particle At(float x, float age = 0.0f)
{
    Particle p{};
    p.m_Position = {x, 0.0f, 0.0f};
    p.m_Age = age;
    return p;
}

// Plays a realloc that fails. It leaves the block it was given alone, as the real one does on
// failure, so the caller's old pointer stays valid.
void* FailingRealloc(void*, size_t) { return nullptr; }

TEST(ParticleStorage, GrowsByHalfKeepingItsParticles)
{
    CRandomGenerator random(1);
    CBareSystem system(random, 4, true);
    // The fifth add finds all 4 slots taken and grows to 6, the seventh finds 6 taken and grows to
    // trunc(6 * 1.5) = 9. A null return would mean a dropped particle, which would make the reads
    // further down meaningless.
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(system.AddParticle(At(static_cast<float>(i))), nullptr);
    EXPECT_EQ(system.m_Capacity, 9) << "4 -> 6 -> 9";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(system.m_Particles[i].m_Position.x, static_cast<float>(i));
}

TEST(ParticleStorage, FullSystemsThatCannotGrowDropQuietly)
{
    CRandomGenerator random(1);
    struct Case {
        int32_t capacity;
        bool growable;
    };
    // trunc(1 * 1.5) is 1: a growable system of one never grows; 0 has no room at all.
    for (const Case& c : {Case{1, true}, Case{3, false}, Case{0, true}}) {
        CBareSystem system(random, c.capacity, c.growable);
        // Five adds are more than any of the three capacities, so each case reaches the full state
        // and has to refuse at least two particles.
        for (int i = 0; i < 5; ++i)
            system.AddParticle(At(1.0f));
        EXPECT_EQ(system.m_Count, c.capacity) << c.capacity << (c.growable ? " growable" : "");
        EXPECT_EQ(system.m_Capacity, c.capacity);
    }
}

TEST(ParticleStorage, FailedGrowthKeepsTheOldStorage)
{
    // The block has to come from malloc, because the second growth below hands it to std::realloc.
    Particle* storage = static_cast<Particle*>(std::malloc(4 * sizeof(Particle)));
    ASSERT_NE(storage, nullptr);
    // Only the last slot is written and read back; the other three stay uninitialised and must not
    // be looked at.
    storage[3] = At(42.0f);
    Particle* particles = storage;
    int32_t capacity = 4;
    // Pointer and capacity are passed by reference, and a failed growth must leave both as they
    // were. Storing the null result would lose the only pointer to a block that still has to be
    // freed.
    EXPECT_FALSE(GrowParticleArray(particles, capacity, &FailingRealloc));
    EXPECT_EQ(particles, storage);
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(particles[3].m_Position.x, 42.0f);
    // Growing the same block with the real realloc shows that it survived the failure. From here
    // on the block may have moved, so only particles, not storage, is used and freed.
    EXPECT_TRUE(GrowParticleArray(particles, capacity, &std::realloc));
    EXPECT_EQ(capacity, 6);
    EXPECT_EQ(particles[3].m_Position.x, 42.0f);
    std::free(particles);
}

TEST(ParticleStorage, RemovalMovesTheLastParticleIntoTheHole)
{
    CRandomGenerator random(1);
    CBareSystem system(random, 8, false);
    for (int i = 0; i < 4; ++i)
        system.AddParticle(At(static_cast<float>(i)));
    // Valid indexes are 0 to 3 here, so 4 is the first one past the end.
    system.RemoveParticle(4); // the count: nothing
    system.RemoveParticle(-1);
    EXPECT_EQ(system.m_Count, 4);
    // The order becomes 0, 3, 2: the particle with x = 3 fills slot 1 and no other particle
    // shifts. Indexes held across a removal may therefore name a different particle.
    system.RemoveParticle(1);
    ASSERT_EQ(system.m_Count, 3);
    EXPECT_EQ(system.m_Particles[1].m_Position.x, 3.0f);
    // With three left, slot 2 is both the hole and the last particle, so there is nothing to move
    // and only the count falls.
    system.RemoveParticle(2); // the last one itself
    EXPECT_EQ(system.m_Count, 2);
}

TEST(ParticleCommands, KillOldLooksAgainAtTheParticleMovedIntoTheHole)
{
    CRandomGenerator random(1);
    CBareSystem system(random, 8, false);
    // Old particles side by side and at the end: each removal brings an old one into the hole.
    for (float age : {2.0f, 2.0f, 0.5f, 2.0f, 1.25f, 0.1f, 2.0f})
        system.AddParticle(At(age, age));
    // The limit itself counts as old: the particle of exactly 1.25 goes, and just those of 0.5 and
    // 0.1 stay. A scan that stepped on after each removal would skip the old particle just moved
    // into the slot.
    system.AddCommand(std::make_unique<CParticleSystemCmd_KillOld>(1.25f, false));
    // A step of 0 runs the commands without ageing the particles, so the ages set above are the
    // ones judged.
    system.Update(0.0f, 1.0f);
    ASSERT_EQ(system.m_Count, 2);
    for (int i = 0; i < system.m_Count; ++i)
        EXPECT_LT(system.m_Particles[i].m_Age, 1.25f);
}

TEST(ParticleCommands, KillColorIfAgeNeedsBothConditions)
{
    CRandomGenerator random(1);
    CBareSystem system(random, 8, false);
    struct Case {
        float age, alpha;
        bool kept;
    };
    // A particle goes when its age is at least 1 and its alpha is below 0.001. The rows are
    // transparent but young, transparent at exactly the age limit, old but visible, and old with
    // an alpha just under the threshold.
    const Case cases[] = {{0.5f, 0.0f, true}, {1.0f, 0.0f, false}, {3.0f, 0.5f, true}, {3.0f, 0.0009f, false}};
    for (const Case& c : cases) {
        Particle p = At(c.age, c.age);
        p.m_Color[3] = c.alpha;
        system.AddParticle(p);
    }
    system.AddCommand(std::make_unique<CParticleSystemCmd_KillColorIfAge>(0.001f, 3, true, 1.0f, false));
    system.Update(0.0f, 1.0f);
    int kept = 0;
    for (const Case& c : cases)
        kept += c.kept;
    ASSERT_EQ(system.m_Count, kept);
    // Removal changes the order, so survivors can't be matched to their rows by index. Each is
    // tested against the negation of the kill condition instead.
    for (int i = 0; i < system.m_Count; ++i)
        EXPECT_TRUE(system.m_Particles[i].m_Age < 1.0f || system.m_Particles[i].m_Color[3] >= 0.001f);
}

TEST(ParticleCommands, FadesNeverGiveNaN)
{
    struct Case {
        float age, in, out;
        bool rising;
        float f;
    };
    // While rising, f is age / in, as 0.5 / 1 = 0.5. While falling it is (age - in) / out, as (2 -
    // 1) / 2 = 0.5, so 0 is the peak and 1 the end. The two rows with no fade-out and the last one
    // would divide by zero.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, false, 0.0f},  // both times 0 at age 0: at the peak
        {0.5f, 0.0f, 0.0f, false, 1.0f},  // a fade-out of no time is over at once
        {0.15f, 0.0f, 0.3f, false, 0.5f}, // a collision spark halfway out
        {0.5f, 1.0f, 2.0f, true, 0.5f},
        {2.0f, 1.0f, 2.0f, false, 0.5f},
        {-1.0f, 0.0f, 1.0f, true, 0.0f}, // before birth with no fade-in
    };
    for (const Case& c : cases) {
        const ColorFade fade = FadeAt(c.age, c.in, c.out);
        EXPECT_EQ(fade.m_Rising, c.rising) << c.age << " " << c.in << " " << c.out;
        EXPECT_FLOAT_EQ(fade.m_F, c.f) << c.age << " " << c.in << " " << c.out;
    }
}

TEST(ParticleCommands, ChannelRampRisesToThePeakAndStopsAtTheBase)
{
    CRandomGenerator random(1);
    CBareSystem system(random, 8, false);
    struct Case {
        float age, alpha;
    };
    // Fade-in 1 s, fade-out 2 s, peak alpha 0.8; the fade-out stops at the base (0).
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 0.8f}, {2.0f, 0.4f}, {3.0f, 0.0f}, {9.0f, 0.0f}};
    // No command here removes particles, so particle i still belongs to cases[i] when the results
    // are compared.
    for (const Case& c : cases) {
        Particle p = At(c.age, c.age);
        p.m_FadeIn = 1.0f;
        p.m_FadeOut = 2.0f;
        p.m_PeakColor = {1.0f, 1.0f, 1.0f, 0.8f};
        system.AddParticle(p);
    }
    // Channel 3 is alpha. At age 2 the particle is 1 s into its 2 s fade-out, halfway from 0.8
    // down to 0, which gives 0.4.
    system.AddCommand(std::make_unique<CParticleSystemCmd_ColorChannelRamp>(3));
    system.Update(0.0f, 1.0f);
    for (int i = 0; i < system.m_Count; ++i)
        EXPECT_NEAR(system.m_Particles[i].m_Color[3], cases[i].alpha, 1e-6f) << "age " << cases[i].age;
}

TEST(ParticleCommands, RampsOfColourAndSize)
{
    CRandomGenerator random(1);
    CBareSystem system(random, 4, false);
    Particle p{};
    p.m_Color = p.m_BaseColor = {1.0f, 1.0f, 1.0f, 0.5f};
    p.m_Size = {10.0f, 10.0f, 10.0f};
    system.AddParticle(p);
    system.AddCommand(std::make_unique<CParticleSystemCmd_LinearColorRamp>(Color4{0.6f, 0.3f, 1.0f, 0.0f},
                                                                           Color4{1.0f, 1.0f, 0.0f, 1.0f}, 1.0f));
    system.AddCommand(std::make_unique<CParticleSystemCmd_LinearSizeRamp>(Vector3{30, 30, 30}, Vector3{1, 0, 2}, 2.0f));
    // Red moves by (0.6 - 1) * 0.5 = -0.2 to 0.8, and alpha by (0 - 0.5) * 0.5 to 0.25. Size x
    // gains (30 - 10) * 1 * 0.5 / 2 = 5, while z, at rate 2, gains 10.
    system.Update(0.5f, 1.0f);
    const Particle& q = system.m_Particles[0];
    EXPECT_FLOAT_EQ(q.m_Color[0], 0.8f);
    EXPECT_FLOAT_EQ(q.m_Color[1], 0.65f);
    EXPECT_FLOAT_EQ(q.m_Color[2], 1.0f) << "masked out";
    EXPECT_FLOAT_EQ(q.m_Color[3], 0.25f);
    EXPECT_FLOAT_EQ(q.m_Size.x, 15.0f) << "a quarter of the way to 30";
    EXPECT_FLOAT_EQ(q.m_Size.y, 10.0f) << "rate 0";
    EXPECT_FLOAT_EQ(q.m_Size.z, 20.0f);
    // The colour ramp does not stop at its target. Ten more seconds carry red far past 0.6, and
    // only the clamp keeps it from going negative.
    system.Update(10.0f, 1.0f);
    EXPECT_EQ(system.m_Particles[0].m_Color[0], 0.0f) << "clamped at 0";
    EXPECT_EQ(system.m_Particles[0].m_Color[3], 0.0f);
}

TEST(ParticleCommands, RegenEmitsAtItsRateOnlyWithAnInitializer)
{
    // Accepts each particle unchanged. The command is given a plain pointer to this object, which
    // is declared before the system and so outlives it.
    class CKeepAll : public CBlobParticleInitializer {
    public:
        bool Initialize(Particle&) override { return true; }
    } keep;
    CRandomGenerator random(7);
    CBareSystem system(random, 10, false);
    auto regen = std::make_unique<CParticleSystemCmd_Regen>(
        std::make_unique<CDomain_Disc>(Vector3{}, Vector3{0, 0, 1}), std::make_unique<CDomain_Normal>(Vector3{}, Vector3{}),
        std::make_unique<CDomain_Normal1D>(5.0f, 0.0f), std::make_unique<CDomain_Point>(Vector3{1, 1, 1}), 0.5f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f, 4.0f);
    // The reference has to be taken before the move empties regen. It stays good afterwards
    // because moving a unique_ptr does not move the object it owns.
    CParticleSystemCmd_Regen& r = *regen;
    system.AddCommand(std::move(regen));

    system.Update(1.0f, 1.0f);
    EXPECT_EQ(system.m_Count, 0) << "no initializer";
    r.m_Initializer = &keep;
    r.m_Accumulator = 0.0f;
    system.Update(0.625f, 1.0f); // 2.5 due: 2 now, half a particle carried
    EXPECT_EQ(system.m_Count, 2);
    system.Update(0.625f, 1.0f); // 3 due
    EXPECT_EQ(system.m_Count, 5);
    system.Update(10.0f, 1.0f); // 40 due, room for 5: the rest is dropped, not carried
    EXPECT_EQ(system.m_Count, 10);
    // Only the count is reset. The storage keeps its contents, so slot 0 can still be inspected
    // below for the alpha and size it was emitted with.
    system.m_Count = 0;
    system.Update(0.0f, 1.0f);
    EXPECT_EQ(system.m_Count, 0) << "nothing was carried over";
    EXPECT_EQ(system.m_Particles[0].m_Color[3], 0.5f);
    EXPECT_EQ(system.m_Particles[0].m_Size.x, 5.0f);

    r.m_Rate = 0.0f;
    system.Update(5.0f, 1.0f);
    EXPECT_EQ(system.m_Count, 0) << "rate 0";
    r.m_Rate = std::nanf("");
    system.Update(5.0f, 1.0f);
    EXPECT_EQ(system.m_Count, 0) << "a rate that is not a number";
    // A working rate is put back so that the finishing flag alone can explain why nothing is
    // emitted.
    r.m_Rate = 4.0f;
    system.m_Finishing = true;
    system.Update(5.0f, 1.0f);
    EXPECT_EQ(system.m_Count, 0) << "finishing";
}

// Steps of 1/64 s add up exactly, so the update that removes a particle is known.
constexpr float kStep = 1.0f / 64.0f;

TEST(EffectSystems, ACollisionSparkFadesOutAndIsGoneAfterThreeTenths)
{
    CRandomGenerator random(1);
    CCollisionParticleSystem system(random, 5000, true, false, true);
    Particle p{};
    p.m_Size = {2.0f, 2.0f, 2.0f};
    p.m_PeakColor = {1.0f, 1.0f, 1.0f, 0.8f};
    // 64 units a second in steps of 1/64 s is one unit per update, so x must equal the number of
    // updates.
    p.m_Velocity = {64.0f, 0.0f, 0.0f};
    system.AddParticle(p);
    float lastAlpha = 1.0f;
    int updates = 0;
    // The limit of 100 ends the loop even if the particle is never removed. Only updates that the
    // particle survives are counted.
    while (system.m_Count > 0 && updates < 100) {
        system.Update(kStep, 1.0f);
        if (system.m_Count == 0)
            break;
        ++updates;
        const Particle& q = system.m_Particles[0];
        EXPECT_GE(q.m_Color[3], 0.0f) << "never past its base colour";
        EXPECT_LT(q.m_Color[3], lastAlpha);
        lastAlpha = q.m_Color[3];
        // Growth compounds: each update multiplies the size by 1 + 5/64.
        EXPECT_FLOAT_EQ(q.m_Size.x, 2.0f * std::pow(1.0f + 5.0f * kStep, static_cast<float>(updates)));
        EXPECT_FLOAT_EQ(q.m_Position.x, static_cast<float>(updates));
    }
    // 19/64 s is about 0.297, still under 0.3, and 20/64 s is 0.3125.
    EXPECT_EQ(updates, 19) << "removed in the update that reaches 0.3 s (20 x 1/64)";
}

TEST(EffectSystems, APuffParticleTurnsVioletAndTransparentWhileItShrinks)
{
    CRandomGenerator random(1);
    CFireMassParticleSystem system(random, 1000, true, false, false);
    Particle p{};
    p.m_Size = {4.0f, 4.0f, 4.0f};
    p.m_Color = p.m_BaseColor = p.m_PeakColor = {1.0f, 1.0f, 1.0f, 0.5f};
    system.AddParticle(p);
    // 79 steps reach 1.234 s, one step short of 1.25 s, which is exactly 80/64.
    for (int i = 0; i < 79; ++i)
        system.Update(kStep, 1.0f);
    ASSERT_EQ(system.m_Count, 1);
    const Particle& q = system.m_Particles[0];
    // With 79/80 of the fade done, red is about 0.605, green 0.309 and alpha 0.006, hence the
    // tolerance of 0.01.
    EXPECT_NEAR(q.m_Color[0], 0.6f, 0.01f);
    EXPECT_NEAR(q.m_Color[1], 0.3f, 0.01f);
    EXPECT_EQ(q.m_Color[2], 1.0f);
    EXPECT_NEAR(q.m_Color[3], 0.0f, 0.01f);
    EXPECT_NEAR(q.m_Size.x, 4.0f * std::pow(1.0f - 0.75f * kStep, 79.0f), 1e-4f);
    system.Update(kStep, 1.0f);
    EXPECT_EQ(system.m_Count, 0) << "gone at 1.25 s";
}

} // namespace
