/*
 * Gives each song number its title, fade rate and layers, and each effect slot its file. Both
 * numbers are plain positions in constant tables handed out as spans, so inserting a row renumbers
 * what follows and breaks the constants that name a song or slot. The tables are static, so the
 * spans stay valid for the whole run.
 */
#include "audio/SoundTables.h"

namespace {

// Every song is ours, composed for the game; the titles credit it.
constexpr std::array<SongRow, kSongCount> kSongs = {{
    {nullptr, 0.0f, false, 0, {}},
    {L"Tarvo - First Light in the Dish", 0.2f, false, 1, {{{L"music01.ogg", 1.0f}}}},
    {L"Tarvo - Drifting Motes", 0.2f, false, 1, {{{L"music02.ogg", 0.75f}}}},
    {L"Tarvo - Slow Osmosis", 0.1f, false, 1, {{{L"music03.ogg", 0.65f}}}},
    {L"Tarvo - Under the Membrane", 0.1f, false, 1, {{{L"music04.ogg", 0.65f}}}},
    {L"Tarvo - Cytoplasm Tide", 0.1f, false, 1, {{{L"music05.ogg", 1.0f}}}},
    {L"Tarvo - Quiet Division", 0.2f, false, 1, {{{L"music06.ogg", 0.8f}}}},
    {L"Tarvo - Lumen", 0.2f, false, 1, {{{L"music07.ogg", 0.8f}}}},
    {L"Tarvo - Glass Meadow", 0.2f, false, 1, {{{L"music08.ogg", 0.9f}}}},
    {L"Tarvo - Sediment and Stars", 0.2f, false, 1, {{{L"music09.ogg", 0.9f}}}},
    {L"Tarvo - Colony in Six Voices",
     0.2f,
     true,
     6,
     {{{L"music10_beat.ogg", 0.4f},
       {L"music10_base.ogg", 1.0f},
       {L"music10_tones.ogg", 0.85f},
       {L"music10_zonepulse.ogg", 1.0f},
       {L"music10_wavewash.ogg", 0.9f},
       {L"music10_static.ogg", 0.8f}}}},
    {L"Tarvo - Orbit and Pull", 0.2f, false, 2, {{{L"music11_layer1.ogg", 1.0f}, {L"music11_layer2.ogg", 1.0f}}}},
}};

// Slots 4 to 6 hold no file. Slot 8 serves both the second absorb variant and the exit-done sound.
constexpr std::array<const wchar_t*, kEffectSampleCount> kEffectFiles = {
    L"Start.ogg",           L"WallBounce.ogg",     L"LifeormTerminated.ogg", L"AttractorAbsorb.ogg",
    nullptr,                nullptr,               nullptr,                  L"MoteAbsorb1.ogg",
    L"MoteAbsorb2.ogg",     L"MoteAbsorb3.ogg",    L"MoteAbsorb4.ogg",
};

static_assert(kSongs[kLayeredSong].m_LayerCount == kMaxSongLayers);
// 7 + 4 = 11, so a variant drawn from 0 to 3 lands in slots 7 to 10, the last in the table.
static_assert(kSampleAbsorbFirst + kAbsorbVariants == kEffectSampleCount);

} // namespace

std::span<const SongRow> GameSongs() { return kSongs; }

std::span<const wchar_t* const> EffectSampleFiles() { return kEffectFiles; }
