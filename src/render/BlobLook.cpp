/*
 * Turns a blob's kind and its size relative to the player into layer lists with opacity and size
 * factors, an optional eye and a soft dot. ChooseBlobLook takes one branch by kind, and AddSized
 * weighs the sized lists with the cross-fade that BandOf computed. ChooseBlobDot has to run after
 * it, because it reads the look's flags, and before the layers are drawn, because it may lower the
 * look's m_Fade. Nothing is kept from one blob to the next.
 */
#include "render/BlobLook.h"

#include "console/Settings.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"

#include <algorithm>
#include <cmath>

namespace {

// The band below the player's size where the smaller look fades into the intermediate one.
constexpr float kBandStart = 0.85f;

// The three lists of a kind: smaller, bigger, and the one the smaller fades into in the band.
struct SizedLists {
    // The constants below fill these by position, and all three share one type, so reordering them
    // would silently swap the looks.
    ELayerList m_Smaller, m_Bigger, m_Inter;
};

constexpr SizedLists kBiophobe{kListBiophobeSmaller, kListBiophobeBigger, kListBiophobeInter};
constexpr SizedLists kOvarium{kListOvariumSmaller, kListOvariumBigger, kListOvariumInter};
constexpr SizedLists kNemocyte{kListNemocyteSmaller, kListNemocyteBigger, kListNemocyteInter};
constexpr SizedLists kFerax{kListFeraxSmaller, kListFeraxBigger, kListFeraxInter};
// Has no intermediate list of its own, so the smaller look fades straight into the bigger one;
// kGravityBody does the same.
constexpr SizedLists kRepulsor{kListRepulsorSmaller, kListRepulsorBigger, kListRepulsorBigger};
constexpr SizedLists kTarget{kListTargetSmaller, kListTargetBigger, kListTargetInter};
constexpr SizedLists kGravityBody{kListAttractorSmaller, kListAttractorBigger, kListAttractorBigger};
constexpr SizedLists kPlain{kListPlainSmaller, kListPlainBigger, kListPlainInter};

struct Band {
    bool m_In = false;
    float m_B = 0.0f; // 0 at the band's start, 1 at the player's size
    float m_W = 0.0f; // the opacity of the smaller look in the band
    float m_D = 0.0f; // the plain blob's intermediate opacity: a little over b in the middle
};

// At rel 0.925, the middle of the band, b is 0.5, w is 0.8 and d is 0.505625; at rel 1 they are 1,
// 0.3 and 1. Outside the band the weights stay 0 and m_In is false.
Band BandOf(float rel)
{
    Band band;
    if (!(rel > kBandStart && rel <= 1.0f))
        return band;
    band.m_In = true;
    band.m_B = (rel - kBandStart) / (1.0f - kBandStart);
    // Falls from 1.3 to 0.3, so the smaller look still shows faintly at the player's size. Values
    // above 1 are harmless because DrawBlob caps the final opacity at 1.
    band.m_W = (1.0f - band.m_B) + 0.3f;
    band.m_D = band.m_B + 0.075f * 0.075f - (rel - 0.925f) * (rel - 0.925f);
    return band;
}

void AddSized(BlobLook& look, const SizedLists& lists, const Band& band, float bigger, bool plain)
{
    if (band.m_In) {
        look.Add(lists.m_Smaller, band.m_W);
        // The third argument makes the intermediate look grow as well as brighten: at rel 0.925 it
        // is drawn at half the blob's size.
        look.Add(lists.m_Inter, plain ? band.m_D : band.m_B, band.m_B);
    } else {
        look.Add(bigger ? lists.m_Bigger : lists.m_Smaller);
    }
}

void AddSparkle(BlobLook& look, float screenRadius, const BlobLookSettings& settings)
{
    if (!settings.m_DrawSparkles)
        return;
    const float full = settings.m_SparkleFullSize, none = settings.m_SparkleNoneSize;
    // With the default sizes 21 and 16, a radius of 18.5 pixels gives opacity 0.5. When full is
    // not above none there is no ramp, which also avoids dividing by zero, and sparkles switch on
    // at full.
    if (screenRadius > full)
        look.Add(kListSparkle);
    else if (screenRadius > none && full > none)
        look.Add(kListSparkle, (screenRadius - none) / (full - none));
}

void AddFeedingGlow(BlobLook& look, const CBlob& blob, const BlobLookSettings& settings)
{
    if (!settings.m_DrawFeedingGlow || !(blob.m_GrowthGlow > 0.0f))
        return;
    const float g = std::pow(blob.m_GrowthGlow, 0.75f);
    // This is 11 times g, so the glow saturates early: a growth glow of 0.01 gives g of about
    // 0.032 and k of about 0.35, while 0.0001 gives about 0.011 and is skipped.
    float k = std::min(1.0f, g + g / 0.1f);
    if (!(k > 0.02f))
        return;
    if (blob.m_IsAntimatter)
        k *= 0.5f;
    look.Add(kListFeedingGlow, k);
    look.Add(kListFeedingSparkles, k * 0.25f);
}

void ChooseCreatureLook(BlobLook& look, const CBlob& blob, const Band& band)
{
    const CBlobBrain* brain = blob.m_Brain;
    // Without a brain no list is added, and the blob shows at most its dot.
    if (!brain)
        return;
    // Relies on m_Bigger being set already. DrawBlob adds the spin angle to the blob's own angle
    // when it turns the layers; the eye itself is not turned.
    const auto withEye = [&](bool additive) {
        look.m_Eye = look.m_Bigger ? kTexNemocyteSmallEye : kTexNemocyteBigEye;
        look.m_EyeAdditive = additive;
        look.m_ExtraAngle = brain->m_SpinAngle;
    };
    switch (brain->m_Type) {
    case kBrainBiophobe:
        AddSized(look, kBiophobe, band, look.m_Bigger, false);
        break;
    case kBrainOvarium:
        AddSized(look, kOvarium, band, look.m_Bigger, false);
        break;
    case kBrainNemocyte:
        AddSized(look, kNemocyte, band, look.m_Bigger, false);
        withEye(false);
        break;
    case kBrainFerax:
        AddSized(look, kFerax, band, look.m_Bigger, false);
        // Added directly, so neither the sparkle setting nor the size on screen affects it, unlike
        // with AddSparkle.
        look.Add(kListSparkle);
        withEye(true);
        break;
    default:
        break; // an unknown kind shows only its dot
    }
}

} // namespace

void BlobLook::Add(ELayerList list, float alphaFactor, float sizeFactor)
{
    // Further lists are dropped silently, so the order of the calls is also a priority. A feeding
    // plain blob in the band can ask for five: smaller, intermediate, sparkle, glow and feeding
    // sparkles; the last is then left out.
    if (m_ListCount < kMaxLists)
        m_Lists[m_ListCount++] = BlobLookList{list, alphaFactor, sizeFactor};
}

BlobLookSettings CurrentBlobLookSettings()
{
    BlobLookSettings settings;
    settings.m_DrawSparkles = g_DrawSparklesVar.GetBool();
    settings.m_SparkleFullSize = g_SparkleFullSizeVar.GetFloat();
    settings.m_SparkleNoneSize = g_SparkleNoneSizeVar.GetFloat();
    settings.m_DrawFeedingGlow = g_DrawFeedingGlowVar.GetBool();
    return settings;
}

BlobLook ChooseBlobLook(const CBlob& blob, bool isPlayer, float rel, float screenRadius,
                        const BlobLookSettings& settings)
{
    BlobLook look;
    look.m_Bigger = rel > 1.0f;
    const Band band = BandOf(rel);
    if (isPlayer) {
        look.Add(kListPlayer);
        // Smaller than itself only in previews: there it shows without its sparkle.
        if (rel >= 1.0f) {
            look.Add(kListSparkle);
            look.m_Rich = true;
        }
    } else if (blob.m_HasBrain) {
        look.m_Rich = true;
        ChooseCreatureLook(look, blob, band);
    } else if (blob.m_IsRepulsor) {
        look.m_Rich = true;
        AddSized(look, kRepulsor, band, look.m_Bigger, false);
        look.Add(kListRepulsorSparkle);
    } else if (blob.m_IsTarget || blob.m_ClaimedBy != -1) {
        // A creature's chosen prey looks like a target.
        look.m_Rich = true;
        AddSized(look, kTarget, band, look.m_Bigger, false);
        AddSparkle(look, screenRadius, settings);
    } else if (blob.IsGravityBody()) {
        look.m_Rich = true;
        AddSized(look, kGravityBody, band, look.m_Bigger, false);
    } else {
        look.m_Plain = true;
        // Plain antimatter wears the bigger look at any size, without a cross-fade.
        if (blob.m_IsAntimatter)
            look.Add(kListPlainBigger);
        else
            AddSized(look, kPlain, band, look.m_Bigger, true);
        AddSparkle(look, screenRadius, settings);
        AddFeedingGlow(look, blob, settings);
    }

    // Specks fade out as the player zooms far away: P is the player's radius on screen.
    if (look.m_Plain && rel < 0.6f) {
        // For example, rel 0.2 with p at 6 gives 0.6 to the power 1, so 0.6; at p of 2 the power
        // is 5 and the floor of 0.2 holds. At p of 12 the power would be 0, so the fade starts
        // without a jump. The limit on rel keeps the base below 1.
        const float p = screenRadius / rel;
        if (p < 12.0f)
            look.m_Fade = std::max(0.2f, std::pow(rel + 0.4f, (12.0f - p) / p));
    }
    return look;
}

BlobDot ChooseBlobDot(const CBlob& blob, bool isPlayer, float rel, float screenRadius, float zoom, float discScale,
                      float alpha, BlobLook& look)
{
    BlobDot dot;
    // In pixels: both the screen radius below which the dot appears and the size it is given.
    const float u = look.m_Rich ? 10.0f : 2.0f;
    const bool gravity = blob.IsGravityBody();
    if (!(u > screenRadius || blob.m_IsRepulsor || gravity))
        return dot;
    dot.m_Draw = true;
    // Dividing by the zoom keeps the dot the same size on screen however far the view zooms out.
    float half = discScale * u / zoom;
    if (blob.m_IsRepulsor)
        half = std::max(half, discScale * blob.m_Radius * 1.5f);
    else if (gravity && screenRadius >= u)
        half = discScale * blob.m_Radius * 1.15f;
    dot.m_HalfSize = half;

    // The player, and a rich blob that has no colour of its own, glow pale cyan.
    float r = 0.4f, g = 0.8f, b = 1.0f;
    float a = 0.4f * alpha;
    // Also replaces the pale cyan's 0.4 opacity with the full alpha.
    const auto colour = [&](float cr, float cg, float cb) {
        r = cr, g = cg, b = cb;
        a = alpha;
    };
    if (isPlayer) {
        // keeps the cyan
    } else if (gravity) {
        if (look.m_Bigger)
            colour(1.0f, 0.0f, 0.1f);
        else
            colour(0.0f, 0.24f, 0.75f);
    } else if (blob.m_HasBrain) {
        // The order of these tests matters: creatures, antimatter and targets keep their own
        // colour even when bigger than the player, and only the rest turn red.
        colour(0.2f, 0.6f, 0.1f);
    } else if (blob.m_IsAntimatter) {
        colour(0.0f, 0.14f, 0.14f);
    } else if (blob.m_IsTarget) {
        colour(0.24f, 0.37f, 0.64f);
    } else if (look.m_Bigger) {
        colour(1.0f, 0.0f, 0.1f);
    } else if (!look.m_Rich) {
        colour(0.6f, 0.3f, 1.0f);
    }
    // At rel 0.05 this multiplies the fade by 0.4, and at 0.2 by 1, so it joins smoothly. It is
    // written to the look so that the layers dim with the dot.
    if (look.m_Plain && rel < 0.2f)
        look.m_Fade = std::max(0.2f, (rel + 0.05f) / 0.25f * look.m_Fade);
    a *= look.m_Fade;
    dot.m_Color[0] = r;
    dot.m_Color[1] = g;
    dot.m_Color[2] = b;
    dot.m_Color[3] = a;
    return dot;
}
