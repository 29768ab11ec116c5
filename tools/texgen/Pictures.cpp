#include "Pictures.h"

#include "Painters.h"

namespace {

// Painters that need neither the size class nor the context, adapted to the table's form.
Painter Plain(bool (*paint)(CCanvas&)) { return [paint](CCanvas& c, const PaintContext&) { return paint(c); }; }
Painter WithScale(bool (*paint)(CCanvas&, float), float scale)
{
    return [paint, scale](CCanvas& c, const PaintContext&) { return paint(c, scale); };
}
Painter Sized(bool (*paint)(CCanvas&, ESizeClass, float), ESizeClass size, float scale)
{
    return [paint, size, scale](CCanvas& c, const PaintContext&) { return paint(c, size, scale); };
}
Painter Layered(bool (*paint)(CCanvas&, ESizeClass, int, float), ESizeClass size, int layer, float scale)
{
    return [paint, size, layer, scale](CCanvas& c, const PaintContext&) { return paint(c, size, layer, scale); };
}
Painter Player(int layer)
{
    return [layer](CCanvas& c, const PaintContext&) { return PaintPlayerLayer(c, layer, 1.09f); };
}
Painter Icon(EAchievementIcon icon, bool grey)
{
    return [icon, grey](CCanvas& c, const PaintContext&) { return PaintAchievementIcon(c, icon, grey); };
}

constexpr ESizeClass kSmall = ESizeClass::kSmaller;
constexpr ESizeClass kBig = ESizeClass::kBigger;
constexpr ESizeClass kInter = ESizeClass::kBetween;

std::vector<PictureSpec> BuildPictures()
{
    std::vector<PictureSpec> p = {
        {"crosshair_arrow.tga", 128, 128, 1.0f, "aiming ring with a chevron pointing away from the player", Plain(PaintCrosshairArrow)},
        {"player1.tga", 512, 512, 1.09f, "player: outer membrane, lobed, cyan", Player(1)},
        {"player2.tga", 512, 512, 1.09f, "player: second membrane, counter-turning", Player(2)},
        {"player3.tga", 512, 512, 1.09f, "player: translucent cyan body", Player(3)},
        {"player4.tga", 512, 512, 1.09f, "player: pulsing corona", Player(4)},
        {"player5.tga", 512, 512, 1.09f, "player: bright nucleus", Player(5)},
        {"player6.tga", 512, 512, 1.09f, "player: streaming filaments", Player(6)},
        {"player7.tga", 512, 512, 1.09f, "player: scattered organelles", Player(7)},
        {"simple_small.tga", 256, 256, 1.1f, "plain blob smaller than the player: violet-blue cell", Sized(PaintPlainBlob, kSmall, 1.1f)},
        {"simple_big.tga", 256, 256, 1.1f, "plain blob bigger than the player: red cell with a pale core", Sized(PaintPlainBlob, kBig, 1.1f)},
        {"simple_inter.tga", 256, 256, 1.1f, "plain blob near the player's size: magenta cell", Sized(PaintPlainBlob, kInter, 1.1f)},
        {"attractor.tga", 256, 256, 1.12f, "attractor: red three-armed spiral round a hot core (blue when read swapped)", WithScale(PaintAttractor, 1.12f)},
        {"repulsor_base.tga", 256, 256, 1.1f, "repulsor: spokes radiating from a core", WithScale(PaintRepulsorBase, 1.1f)},
        {"repulsor_layer.tga", 256, 256, 1.1f, "repulsor: outward chevrons and long rays", WithScale(PaintRepulsorLayer, 1.1f)},
        {"target_small.tga", 256, 256, 1.11f, "target smaller than the player: violet-blue ring round a teal core", Sized(PaintTarget, kSmall, 1.11f)},
        {"target_big.tga", 256, 256, 1.11f, "target bigger than the player: red ring round a teal core", Sized(PaintTarget, kBig, 1.11f)},
        {"target_inter.tga", 256, 256, 1.11f, "target near the player's size: magenta ring round a teal core", Sized(PaintTarget, kInter, 1.11f)},
        {"ovarium_base1_big.tga", 256, 256, 1.0f, "ovarium bigger: green egg full of red-hearted cells", Layered(PaintOvarium, kBig, 1, 1.0f)},
        {"ovarium_base2_big.tga", 256, 256, 1.0f, "ovarium bigger: breathing outer membrane", Layered(PaintOvarium, kBig, 2, 1.0f)},
        {"ovarium_base1_small.tga", 256, 256, 1.0f, "ovarium smaller: green egg full of violet-hearted cells", Layered(PaintOvarium, kSmall, 1, 1.0f)},
        {"ovarium_base2_small.tga", 256, 256, 1.0f, "ovarium smaller: glowing ring of cells", Layered(PaintOvarium, kSmall, 2, 1.0f)},
        {"ovarium_base1_inter.tga", 256, 256, 1.0f, "ovarium near the player's size: egg with magenta-hearted cells", Layered(PaintOvarium, kInter, 1, 1.0f)},
        {"ovarium_particle_big.tga", 64, 64, 1.0f, "ovarium's drifting cell, red heart", [](CCanvas& c, const PaintContext&) { return PaintOvariumCell(c, kBig); }},
        {"ovarium_particle_small.tga", 64, 64, 1.0f, "ovarium's drifting cell, violet heart", [](CCanvas& c, const PaintContext&) { return PaintOvariumCell(c, kSmall); }},
        {"biophobe_big1.tga", 256, 256, 1.2f, "biophobe bigger: green body with a red spiky rim", Layered(PaintBiophobe, kBig, 1, 1.2f)},
        {"biophobe_big2.tga", 256, 256, 1.2f, "biophobe bigger: inner ring of red thorns", Layered(PaintBiophobe, kBig, 2, 1.2f)},
        {"biophobe_small1.tga", 256, 256, 1.2f, "biophobe smaller: green body with a violet spiky rim", Layered(PaintBiophobe, kSmall, 1, 1.2f)},
        {"biophobe_small2.tga", 256, 256, 1.2f, "biophobe smaller: inner ring of violet thorns", Layered(PaintBiophobe, kSmall, 2, 1.2f)},
        {"biophobe_inter.tga", 256, 256, 1.2f, "biophobe near the player's size: magenta spikes", Layered(PaintBiophobe, kInter, 1, 1.2f)},
        {"nemocyte_big1.tga", 256, 256, 1.1f, "nemocyte bigger: green jelly with red organs", Layered(PaintNemocyte, kBig, 1, 1.1f)},
        {"nemocyte_big2.tga", 256, 256, 1.1f, "nemocyte bigger: bell and curling red-tipped tentacles", Layered(PaintNemocyte, kBig, 2, 1.1f)},
        {"nemocyte_inter1.tga", 256, 256, 1.1f, "nemocyte near the player's size: jelly with magenta organs", Layered(PaintNemocyte, kInter, 1, 1.1f)},
        {"nemocyte_inter2.tga", 256, 256, 1.1f, "nemocyte near the player's size: magenta-tipped tentacles", Layered(PaintNemocyte, kInter, 2, 1.1f)},
        {"nemocyte_small1.tga", 256, 256, 1.1f, "nemocyte smaller: green jelly with violet organs", Layered(PaintNemocyte, kSmall, 1, 1.1f)},
        {"nemocyte_small2.tga", 256, 256, 1.1f, "nemocyte smaller: violet-tipped tentacles (also the window icon)", Layered(PaintNemocyte, kSmall, 2, 1.1f)},
        {"nemocyte_small_eye.tga", 64, 64, 1.1f, "eye with a narrow pupil and a fiery iris", [](CCanvas& c, const PaintContext&) { return PaintNemocyteEye(c, true, 1.1f); }},
        {"nemocyte_big_eye.tga", 64, 64, 1.1f, "eye with a wide dark pupil", [](CCanvas& c, const PaintContext&) { return PaintNemocyteEye(c, false, 1.1f); }},
        {"ferax_big1.tga", 256, 256, 1.07f, "ferax bigger: green core with swept red blades", Layered(PaintFerax, kBig, 1, 1.07f)},
        {"ferax_big2.tga", 256, 256, 1.07f, "ferax bigger: hot halo", Layered(PaintFerax, kBig, 2, 1.07f)},
        {"ferax_small1.tga", 256, 256, 1.07f, "ferax smaller: green core with swept violet blades", Layered(PaintFerax, kSmall, 1, 1.07f)},
        {"ferax_small2.tga", 256, 256, 1.07f, "ferax smaller: cool halo", Layered(PaintFerax, kSmall, 2, 1.07f)},
        {"BlobInnards.tga", 256, 256, 1.1f, "feeding glow: warm mottled light filling the disc", WithScale(PaintFeedingGlow, 1.1f)},
        {"BlobSparkles.tga", 256, 256, 1.11f, "feeding sparkles: fine glints inside the disc", WithScale(PaintFeedingSparkles, 1.11f)},
        {"anim_sparkle.tga", 256, 256, 1.1f, "sparkle: a scatter of four-rayed glints (also stars and trails)", Plain(PaintSparkle)},
        {"whiteblob.tga", 128, 128, 1.3f, "soft white disc: dots, vignettes, particles, menu glow", Plain(PaintWhiteBlob)},
        {"circle.tga", 128, 128, 1.3f, "thin soft ring for collision ripples", Plain(PaintCircle)},
        {"particle_ferax.tga", 64, 64, 1.3f, "ferax ember: green-gold mote", Plain(PaintFeraxParticle)},
        {"particle_atomic.tga", 64, 64, 1.3f, "spark: white-hot point in a pale blue glow", Plain(PaintAtomicParticle)},
        {"StartEmblem.tga", 256, 256, 1.0f, "start-up emblem: a ring round a family of cells", Plain(PaintStartEmblem)},
        {"MakerMark.tga", 1024, 256, 1.0f, "maker mark: rolling furrows in a circle and the team's name",
         [](CCanvas& c, const PaintContext& ctx) { return PaintMakerLogo(c, ctx); }},
        {"TarvoLogo.tga", 1024, 256, 1.0f, "the wordmark Tarvo in glowing cyan with a cell in its o",
         [](CCanvas& c, const PaintContext& ctx) { return PaintGameLogo(c, ctx); }},
        {"button.tga", 256, 256, 1.2f, "menu button: glassy white disc with a bright rim", WithScale(PaintButton, 1.2f)},
        {"timewarp_inerts.tga", 512, 64, 1.0f, "time-warp highlight: a luminous bar", Plain(PaintTimeWarpInerts)},
        {"timewarp_shell.tga", 512, 64, 1.0f, "time-warp window: frame with ticks and slow and fast chevrons", Plain(PaintTimeWarpShell)},
        {"sizegoal_inerts.tga", 512, 32, 1.0f, "size-goal fill: an even white bar", Plain(PaintSizeGoalInerts)},
        {"sizegoal_shell.tga", 512, 32, 1.0f, "size-goal frame from a small dot to a big one", Plain(PaintSizeGoalShell)},
        {"WallPiece.tga", 128, 128, 1.0f, "wall: a glowing pale blue edge", [](CCanvas& c, const PaintContext&) { return PaintWallPiece(c, EWallPiece::kPlain); }},
        {"WallPieceRed.tga", 128, 128, 1.0f, "absorbing wall: a hot orange edge", [](CCanvas& c, const PaintContext&) { return PaintWallPiece(c, EWallPiece::kAbsorbing); }},
        {"WallPieceCorner.tga", 128, 128, 1.0f, "wall end: the edge rounding off", [](CCanvas& c, const PaintContext&) { return PaintWallPiece(c, EWallPiece::kCorner); }},
    };
    struct IconName {
        const char* file;
        EAchievementIcon icon;
        const char* look;
    };
    const IconName icons[] = {
        {"ambient_complete", EAchievementIcon::kAmbientComplete, "a dish of drifting cells"},
        {"ambient_master", EAchievementIcon::kAmbientMaster, "a dish of drifting cells in a golden ring"},
        {"force_complete", EAchievementIcon::kForceComplete, "a spiral with a cell in orbit"},
        {"force_master", EAchievementIcon::kForceMaster, "a spiral with a cell in orbit, golden ring"},
        {"smart_complete", EAchievementIcon::kSmartComplete, "a green spiky creature"},
        {"smart_master", EAchievementIcon::kSmartMaster, "a green spiky creature, golden ring"},
        {"voyager", EAchievementIcon::kVoyager, "a cell on a long glowing trail"},
        {"sun", EAchievementIcon::kSun, "a blazing sun with a planet falling in"},
        {"learn1", EAchievementIcon::kLearn1, "a cyan cell with one star"},
        {"learn2", EAchievementIcon::kLearn2, "a cyan cell with two stars"},
        {"learn3", EAchievementIcon::kLearn3, "a cyan cell with three stars"},
    };
    for (const IconName& i : icons) {
        p.push_back({std::string(i.file) + ".tga", 64, 64, 1.0f, std::string("achievement: ") + i.look, Icon(i.icon, false)});
        p.push_back({std::string(i.file) + "_g.tga", 64, 64, 1.0f, std::string("achievement not yet earned: ") + i.look + ", grey",
                     Icon(i.icon, true)});
    }
    p.push_back({"unknown_g.tga", 64, 64, 1.0f, "hidden achievement: a grey question mark",
                 [](CCanvas& c, const PaintContext& ctx) { return PaintUnknownAchievement(c, ctx); }});
    return p;
}

} // namespace

const std::vector<PictureSpec>& GetPictures()
{
    static const std::vector<PictureSpec> pictures = BuildPictures();
    return pictures;
}
