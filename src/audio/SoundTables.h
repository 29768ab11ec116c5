#pragma once
#include <array>
#include <span>

// The game's sound files (under "Sounds/") and what plays them.

// ---- songs ----
constexpr int kSongCount = 12;
constexpr int kMaxSongLayers = 6;
// Songs with their own start and layer rules.
constexpr int kLayeredSong = 10; // six layers that follow the player; always restarts
constexpr int kDuoSong = 11;     // two layers

struct SongLayer {
    const wchar_t* m_File;
    float m_Volume;
};

struct SongRow {
    const wchar_t* m_Title; // shown in the heads-up display; null for silence
    float m_FadeRate;
    bool m_NoStream; // decoded whole even when music is streamed
    int m_LayerCount;
    std::array<SongLayer, kMaxSongLayers> m_Layers;
};

// Songs 0 (silence) to 11.
std::span<const SongRow> GameSongs();

// ---- effects ----
constexpr int kEffectSampleCount = 11;
// Sample slots the effect types play.
constexpr int kSampleStart = 0;
constexpr int kSampleWallBounce = 1;
constexpr int kSampleAbsorbFirst = 7; // four absorb variants, 7 to 10
constexpr int kAbsorbVariants = 4;
constexpr int kSampleExitDone = 8;

// The file of each sample slot; null where the slot never sounds.
std::span<const wchar_t* const> EffectSampleFiles();

// ---- loops ----
struct LoopRow {
    const wchar_t* m_File;
    float m_Volume;
};
constexpr LoopRow kConsumePartLoop = {L"ConsumePart.ogg", 0.7f};   // the player absorbs
constexpr LoopRow kConsumedPartLoop = {L"ConsumedPart.ogg", 1.0f}; // the player shrinks
constexpr LoopRow kConsumeShortLoop = {L"ConsumeShort.ogg", 1.0f}; // the exit tone
