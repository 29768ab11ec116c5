#pragma once
#include <cstdint>
#include <type_traits>

#include "particles/ParticleVector.h"

// One particle of a command-driven system: a plain record, copied bytewise.
struct Particle {
    Vector3 m_Position; // world units; relative to the origin when the system is local
    Vector3 m_Velocity; // units per second
    Color4 m_Color;     // current colour
    Vector3 m_Size;     // half width and half height of the drawn quad; z is carried along
    float m_Angle;      // degrees
    float m_Spin;       // degrees per second
    float m_Age;        // seconds since birth
    int32_t m_Frame;    // entry of the renderer's frame table
    Color4 m_BaseColor; // the colour at birth
    Color4 m_PeakColor; // the colour at the end of the fade-in
    float m_FadeIn;     // seconds
    float m_FadeOut;    // seconds
};
static_assert(std::is_trivially_copyable_v<Particle>, "particles are moved with memcpy and realloc");
static_assert(sizeof(Particle) == 27 * 4, "a particle is 27 four-byte fields");
