#pragma once
#include "PaintKit.h"
#include "Pictures.h"

// The painters, by family. Each paints one picture into its canvas.

// Plain blobs, targets, attractors, repulsors, the feeding glow (PaintBlobs.cpp).
bool PaintPlainBlob(CCanvas& canvas, ESizeClass size, float scale);
bool PaintTarget(CCanvas& canvas, ESizeClass size, float scale);
bool PaintAttractor(CCanvas& canvas, float scale);
bool PaintRepulsorBase(CCanvas& canvas, float scale);
bool PaintRepulsorLayer(CCanvas& canvas, float scale);
bool PaintFeedingGlow(CCanvas& canvas, float scale);
bool PaintFeedingSparkles(CCanvas& canvas, float scale);

// The player's seven layers (PaintPlayer.cpp); layer is 1 to 7.
bool PaintPlayerLayer(CCanvas& canvas, int layer, float scale);

// Creatures (PaintCreatures.cpp). Layer 1 is the body, 2 the overlay.
bool PaintOvarium(CCanvas& canvas, ESizeClass size, int layer, float scale);
bool PaintOvariumCell(CCanvas& canvas, ESizeClass size);
bool PaintBiophobe(CCanvas& canvas, ESizeClass size, int layer, float scale);
bool PaintNemocyte(CCanvas& canvas, ESizeClass size, int layer, float scale);
bool PaintNemocyteEye(CCanvas& canvas, bool narrowPupil, float scale);
bool PaintFerax(CCanvas& canvas, ESizeClass size, int layer, float scale);

// Particles, sparkles and soft discs (PaintParticles.cpp).
bool PaintWhiteBlob(CCanvas& canvas);
bool PaintCircle(CCanvas& canvas);
bool PaintSparkle(CCanvas& canvas);
bool PaintAtomicParticle(CCanvas& canvas);
bool PaintFeraxParticle(CCanvas& canvas);

// Gauges, walls, the aiming arrow and the menu button (PaintInterface.cpp).
bool PaintCrosshairArrow(CCanvas& canvas);
bool PaintButton(CCanvas& canvas, float scale);
bool PaintTimeWarpInerts(CCanvas& canvas);
bool PaintTimeWarpShell(CCanvas& canvas);
bool PaintSizeGoalInerts(CCanvas& canvas);
bool PaintSizeGoalShell(CCanvas& canvas);
enum class EWallPiece { kPlain, kAbsorbing, kCorner };
bool PaintWallPiece(CCanvas& canvas, EWallPiece piece);

// The game's wordmark, our maker mark and the start-up emblem (PaintMarks.cpp).
bool PaintGameLogo(CCanvas& canvas, const PaintContext& context);
bool PaintMakerLogo(CCanvas& canvas, const PaintContext& context);
bool PaintStartEmblem(CCanvas& canvas);

// Achievement icons (PaintAchievements.cpp); grey draws the not-yet-earned version.
enum class EAchievementIcon {
    kAmbientComplete, kAmbientMaster, kForceComplete, kForceMaster, kSmartComplete, kSmartMaster,
    kVoyager, kSun, kLearn1, kLearn2, kLearn3,
};
bool PaintAchievementIcon(CCanvas& canvas, EAchievementIcon icon, bool grey);
bool PaintUnknownAchievement(CCanvas& canvas, const PaintContext& context);

// The game's icon for the desktop, square, at any size (PaintIcon.cpp).
bool PaintGameIcon(CCanvas& canvas);
