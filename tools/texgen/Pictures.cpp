/*
 * Builds the one list that ties each texture file name to its pixel size, drawing scale,
 * description and painting function. The painters take different arguments, so small adapters wrap
 * them all into the single Painter form, fixing the size class, layer or icon when the row is made
 * and reading the scale from the context when the picture is painted. The list is put together in
 * three steps: the fixed rows, the achievement rows made from a shorter table, then a pass that
 * looks up every scale by file name. After that it is only handed out as const.
 */
#include "Pictures.h"

#include "Painters.h"
#include "render/ResourceTables.h"

namespace {

// Painters that need neither the size class nor the context, adapted to the table's form.
Painter Plain(bool (*paint)(CCanvas&)) { return [paint](CCanvas& c, const PaintContext&) { return paint(c); }; }
// The scale is read from the context at paint time and not captured here, because the row does not
// have its scale yet when the adapter is made. The caller must therefore copy the row's scale into
// the context before it calls the painter.
Painter WithScale(bool (*paint)(CCanvas&, float))
{
    return [paint](CCanvas& c, const PaintContext& ctx) { return paint(c, ctx.m_Scale); };
}
// The size class is captured by value, so one paint function can serve several rows:
// PaintPlainBlob fills simple_small, simple_big and simple_inter, and only the class differs. The
// painter's result is passed straight back, so a false reaches the caller, which then writes no
// file.
Painter Sized(bool (*paint)(CCanvas&, ESizeClass, float), ESizeClass size)
{
    return [paint, size](CCanvas& c, const PaintContext& ctx) { return paint(c, size, ctx.m_Scale); };
}
// For creatures drawn as a stack of pictures. The row for ferax_small2.tga holds
// Layered(PaintFerax, kSmall, 2), which at paint time becomes PaintFerax(c, kSmall, 2,
// ctx.m_Scale). The layer is not checked here; refusing a bad one is left to the paint function.
Painter Layered(bool (*paint)(CCanvas&, ESizeClass, int, float), ESizeClass size, int layer)
{
    return [paint, size, layer](CCanvas& c, const PaintContext& ctx) { return paint(c, size, layer, ctx.m_Scale); };
}
// The layer must match the number in the file name, and nothing checks that it does. Player(3) in
// the row for player3.tga calls PaintPlayerLayer with 3, which paints the body; a number outside 1
// to 7 compiles, but fails when the picture is painted.
Painter Player(int layer)
{
    return [layer](CCanvas& c, const PaintContext& ctx) { return PaintPlayerLayer(c, layer, ctx.m_Scale); };
}
// The context is ignored, so an icon looks the same whatever its scale. One icon value serves two
// rows, with grey choosing between them.
Painter Icon(EAchievementIcon icon, bool grey)
{
    return [icon, grey](CCanvas& c, const PaintContext&) { return PaintAchievementIcon(c, icon, grey); };
}

// Filled from the game's texture table when the list is built.
constexpr float kFromTable = 0.0f;

// Short names that keep the rows below to one line each. They follow the wording of the file names
// (small, big, inter), while the enum says how the blob compares with the player.
constexpr ESizeClass kSmall = ESizeClass::kSmaller;
constexpr ESizeClass kBig = ESizeClass::kBigger;
constexpr ESizeClass kInter = ESizeClass::kBetween;

// The order of the steps matters: the scale pass at the end has to see every row, so new rows must
// be added before it. A row added after it would keep a scale of 0, and the generator refuses to
// paint such a picture.
std::vector<PictureRow> BuildPictures()
{
    // The fields are filled by position: file, width, height, scale, look, painter. Width and
    // height set both the canvas and the size written in the file. The file name is the key for
    // the scale lookup and is also compared exactly, case included, with names given on the
    // command line, so BlobInnards.tga must keep its capitals. Even a painter that ignores the
    // scale needs its file in the texture table, because the scale is checked before painting.
    std::vector<PictureRow> p = {
        {"crosshair_arrow.tga", 128, 128, kFromTable, "aiming ring with a chevron pointing away from the player", Plain(PaintCrosshairArrow)},
        {"player1.tga", 512, 512, kFromTable, "player: outer membrane, lobed, cyan", Player(1)},
        {"player2.tga", 512, 512, kFromTable, "player: second membrane, counter-turning", Player(2)},
        {"player3.tga", 512, 512, kFromTable, "player: translucent cyan body", Player(3)},
        {"player4.tga", 512, 512, kFromTable, "player: pulsing corona", Player(4)},
        {"player5.tga", 512, 512, kFromTable, "player: bright nucleus", Player(5)},
        {"player6.tga", 512, 512, kFromTable, "player: streaming filaments", Player(6)},
        {"player7.tga", 512, 512, kFromTable, "player: scattered organelles", Player(7)},
        {"simple_small.tga", 256, 256, kFromTable, "plain blob smaller than the player: violet-blue cell", Sized(PaintPlainBlob, kSmall)},
        {"simple_big.tga", 256, 256, kFromTable, "plain blob bigger than the player: red cell with a pale core", Sized(PaintPlainBlob, kBig)},
        {"simple_inter.tga", 256, 256, kFromTable, "plain blob near the player's size: magenta cell", Sized(PaintPlainBlob, kInter)},
        {"attractor.tga", 256, 256, kFromTable, "attractor: red three-armed spiral round a hot core (blue when read swapped)", WithScale(PaintAttractor)},
        {"repulsor_base.tga", 256, 256, kFromTable, "repulsor: spokes radiating from a core", WithScale(PaintRepulsorBase)},
        {"repulsor_layer.tga", 256, 256, kFromTable, "repulsor: outward chevrons and long rays", WithScale(PaintRepulsorLayer)},
        {"target_small.tga", 256, 256, kFromTable, "target smaller than the player: violet-blue ring round a teal core", Sized(PaintTarget, kSmall)},
        {"target_big.tga", 256, 256, kFromTable, "target bigger than the player: red ring round a teal core", Sized(PaintTarget, kBig)},
        {"target_inter.tga", 256, 256, kFromTable, "target near the player's size: magenta ring round a teal core", Sized(PaintTarget, kInter)},
        {"ovarium_base1_big.tga", 256, 256, kFromTable, "ovarium bigger: green egg full of red-hearted cells", Layered(PaintOvarium, kBig, 1)},
        {"ovarium_base2_big.tga", 256, 256, kFromTable, "ovarium bigger: breathing outer membrane", Layered(PaintOvarium, kBig, 2)},
        {"ovarium_base1_small.tga", 256, 256, kFromTable, "ovarium smaller: green egg full of violet-hearted cells", Layered(PaintOvarium, kSmall, 1)},
        {"ovarium_base2_small.tga", 256, 256, kFromTable, "ovarium smaller: glowing ring of cells", Layered(PaintOvarium, kSmall, 2)},
        {"ovarium_base1_inter.tga", 256, 256, kFromTable, "ovarium near the player's size: egg with magenta-hearted cells", Layered(PaintOvarium, kInter, 1)},
        {"ovarium_particle_big.tga", 64, 64, kFromTable, "ovarium's drifting cell, red heart", [](CCanvas& c, const PaintContext&) { return PaintOvariumCell(c, kBig); }},
        {"ovarium_particle_small.tga", 64, 64, kFromTable, "ovarium's drifting cell, violet heart", [](CCanvas& c, const PaintContext&) { return PaintOvariumCell(c, kSmall); }},
        {"biophobe_big1.tga", 256, 256, kFromTable, "biophobe bigger: green body with a red spiky rim", Layered(PaintBiophobe, kBig, 1)},
        {"biophobe_big2.tga", 256, 256, kFromTable, "biophobe bigger: inner ring of red thorns", Layered(PaintBiophobe, kBig, 2)},
        {"biophobe_small1.tga", 256, 256, kFromTable, "biophobe smaller: green body with a violet spiky rim", Layered(PaintBiophobe, kSmall, 1)},
        {"biophobe_small2.tga", 256, 256, kFromTable, "biophobe smaller: inner ring of violet thorns", Layered(PaintBiophobe, kSmall, 2)},
        {"biophobe_inter.tga", 256, 256, kFromTable, "biophobe near the player's size: magenta spikes", Layered(PaintBiophobe, kInter, 1)},
        {"nemocyte_big1.tga", 256, 256, kFromTable, "nemocyte bigger: green jelly with red organs", Layered(PaintNemocyte, kBig, 1)},
        {"nemocyte_big2.tga", 256, 256, kFromTable, "nemocyte bigger: bell and curling red-tipped tentacles", Layered(PaintNemocyte, kBig, 2)},
        {"nemocyte_inter1.tga", 256, 256, kFromTable, "nemocyte near the player's size: jelly with magenta organs", Layered(PaintNemocyte, kInter, 1)},
        {"nemocyte_inter2.tga", 256, 256, kFromTable, "nemocyte near the player's size: magenta-tipped tentacles", Layered(PaintNemocyte, kInter, 2)},
        {"nemocyte_small1.tga", 256, 256, kFromTable, "nemocyte smaller: green jelly with violet organs", Layered(PaintNemocyte, kSmall, 1)},
        {"nemocyte_small2.tga", 256, 256, kFromTable, "nemocyte smaller: violet-tipped tentacles (also the window icon)", Layered(PaintNemocyte, kSmall, 2)},
        {"nemocyte_small_eye.tga", 64, 64, kFromTable, "eye with a narrow pupil and a fiery iris", [](CCanvas& c, const PaintContext& ctx) { return PaintNemocyteEye(c, true, ctx.m_Scale); }},
        {"nemocyte_big_eye.tga", 64, 64, kFromTable, "eye with a wide dark pupil", [](CCanvas& c, const PaintContext& ctx) { return PaintNemocyteEye(c, false, ctx.m_Scale); }},
        {"ferax_big1.tga", 256, 256, kFromTable, "ferax bigger: green core with swept red blades", Layered(PaintFerax, kBig, 1)},
        {"ferax_big2.tga", 256, 256, kFromTable, "ferax bigger: hot halo", Layered(PaintFerax, kBig, 2)},
        {"ferax_small1.tga", 256, 256, kFromTable, "ferax smaller: green core with swept violet blades", Layered(PaintFerax, kSmall, 1)},
        {"ferax_small2.tga", 256, 256, kFromTable, "ferax smaller: cool halo", Layered(PaintFerax, kSmall, 2)},
        {"BlobInnards.tga", 256, 256, kFromTable, "feeding glow: warm mottled light filling the disc", WithScale(PaintFeedingGlow)},
        {"BlobSparkles.tga", 256, 256, kFromTable, "feeding sparkles: fine glints inside the disc", WithScale(PaintFeedingSparkles)},
        {"anim_sparkle.tga", 256, 256, kFromTable, "sparkle: a scatter of four-rayed glints (also stars and trails)", Plain(PaintSparkle)},
        {"whiteblob.tga", 128, 128, kFromTable, "soft white disc: dots, vignettes, particles, menu glow", Plain(PaintWhiteBlob)},
        {"circle.tga", 128, 128, kFromTable, "thin soft ring for collision ripples", Plain(PaintCircle)},
        {"particle_ferax.tga", 64, 64, kFromTable, "ferax ember: green-gold mote", Plain(PaintFeraxParticle)},
        {"particle_atomic.tga", 64, 64, kFromTable, "spark: white-hot point in a pale blue glow", Plain(PaintAtomicParticle)},
        {"StartEmblem.tga", 256, 256, kFromTable, "start-up emblem: a ring round a family of cells", Plain(PaintStartEmblem)},
        {"MakerMark.tga", 1024, 256, kFromTable, "maker mark: rolling furrows in a circle and the team's name",
         [](CCanvas& c, const PaintContext& ctx) { return PaintMakerLogo(c, ctx); }},
        {"TarvoLogo.tga", 1024, 256, kFromTable, "the wordmark Tarvo in glowing cyan with a cell in its o",
         [](CCanvas& c, const PaintContext& ctx) { return PaintGameLogo(c, ctx); }},
        {"button.tga", 256, 256, kFromTable, "menu button: glassy white disc with a bright rim", WithScale(PaintButton)},
        {"timewarp_inerts.tga", 512, 64, kFromTable, "time-warp highlight: a luminous bar", Plain(PaintTimeWarpInerts)},
        {"timewarp_shell.tga", 512, 64, kFromTable, "time-warp window: frame with ticks and slow and fast chevrons", Plain(PaintTimeWarpShell)},
        {"sizegoal_inerts.tga", 512, 32, kFromTable, "size-goal fill: an even white bar", Plain(PaintSizeGoalInerts)},
        {"sizegoal_shell.tga", 512, 32, kFromTable, "size-goal frame from a small dot to a big one", Plain(PaintSizeGoalShell)},
        {"WallPiece.tga", 128, 128, kFromTable, "wall: a glowing pale blue edge", [](CCanvas& c, const PaintContext&) { return PaintWallPiece(c, EWallPiece::kPlain); }},
        {"WallPieceRed.tga", 128, 128, kFromTable, "absorbing wall: a hot orange edge", [](CCanvas& c, const PaintContext&) { return PaintWallPiece(c, EWallPiece::kAbsorbing); }},
        {"WallPieceCorner.tga", 128, 128, kFromTable, "wall end: the edge rounding off", [](CCanvas& c, const PaintContext&) { return PaintWallPiece(c, EWallPiece::kCorner); }},
    };
    // A row in brief: file is a stem without its ending, since two file names are made from it,
    // and look is a phrase that has to read well after both prefixes used below.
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
    // Each entry gives two rows that share a size and an icon, so the eleven entries make 22
    // pictures. For sun these are sun.tga in colour and sun_g.tga in grey. A new achievement needs
    // just one entry here, besides its enum value and its painter.
    for (const IconName& i : icons) {
        // The first operand is made a std::string because two plain character pointers cannot be
        // joined with +.
        p.push_back({std::string(i.file) + ".tga", 64, 64, kFromTable, std::string("achievement: ") + i.look, Icon(i.icon, false)});
        p.push_back({std::string(i.file) + "_g.tga", 64, 64, kFromTable, std::string("achievement not yet earned: ") + i.look + ", grey",
                     Icon(i.icon, true)});
    }
    // This one stands outside the loop because it has no coloured twin and needs the whole
    // context, which holds the font path for its lettering.
    p.push_back({"unknown_g.tga", 64, 64, kFromTable, "hidden achievement: a grey question mark",
                 [](CCanvas& c, const PaintContext& ctx) { return PaintUnknownAchievement(c, ctx); }});
    // The loop takes each row by reference; with a copy the scales would be lost and all rows
    // would stay at 0. The lookup goes by file name alone, so a misspelt name shows up only when
    // the generator tests the scale before painting.
    for (PictureRow& row : p)
        row.m_Scale = TextureFileScale(row.m_File.c_str());
    return p;
}

} // namespace

// The list is built on the first call and shared by all later ones. It is not changed afterwards,
// so pointers to its rows stay valid, which the generator relies on when it hands row pointers to
// its threads.
const std::vector<PictureRow>& GetPictures()
{
    // Initialising a local static is thread-safe in C++, so even simultaneous first calls build
    // the list once.
    static const std::vector<PictureRow> pictures = BuildPictures();
    return pictures;
}
