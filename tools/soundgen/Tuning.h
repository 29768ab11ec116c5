#pragma once

// The wall bounce rings at kBounceHz. The game plays it at its own pitch during song 1, at 0.95
// of it during song 7 and at 0.85 during the others, so each song is built on the tonic that
// the bounce lands on: a bounce always sounds as the tonic of the music under it.
constexpr double kBounceHz = 880.0;
constexpr double kTonicSong1 = kBounceHz / 2.0;         // 440 Hz
constexpr double kTonicSong7 = 0.95 * kBounceHz / 2.0;  // 418 Hz
constexpr double kTonicOthers = 0.85 * kBounceHz / 2.0; // 374 Hz
