#pragma once
#include <cstdint>

#include "sim/Blob.h"
#include "sim/BlobBrain.h"

struct BrainCell;
class CBrainIndex;

// The intercept plans of one decision in the order of the plan list (best score first; of equal
// scores the later candidate), worked out only as far as they are asked for.
//
// A plan's score is never above its candidate's bound, the prey's mass over the first time the
// kick could meet it. Candidates wait in a heap by that bound; the next plan is known once the
// best plan worked out so far scores above every bound still waiting, and plans that cannot
// score above the decision's threshold are never worked out at all. With the step's index, whole
// cells of blobs and the rings of cells beyond wait in the same heap by bounds of their own, and
// a prey is looked at only once the bound of its cell comes up.
//
// One search runs at a time; it keeps the creature as it was between calls (the image of a view
// after a bounce is entered and left around every prediction made from it).
class CPlanSearch {
public:
    // A search for `brain`'s plans that score above `threshold`.
    void Begin(CBlobBrain& brain, float threshold);
    // Plans from the creature as it is, or (`contact` given) from its mirror image after that
    // wall contact; `wallTime` is the creature's time to the wall in that state, `orderBase`
    // the place of the view's first candidate in the order of candidates.
    void AddView(const WallContact* contact, float wallTime, bool afterBounce, int32_t orderBase);
    // The next plan of the list and its place in the order of candidates; false when the list
    // has no further plan above the threshold (or it gave 50 plans).
    bool Next(BrainPlan& plan, int32_t& order);

    struct View {
        bool m_Trial;
        WallContact m_Contact;
        float m_WallTime;
        bool m_AfterBounce;
        int32_t m_OrderBase;
        float m_X, m_Y, m_VX, m_VY, m_Speed;  // the creature's place and motion in this view
        float m_Kick;                         // the most speed an intercept kick can buy it
        float m_KickPerMass;                  // a bound of that speed over the prey's mass
        float m_LightestPrey, m_HeaviestPrey; // prey masses just outside the range
    };

private:
    enum class EEntry : uint8_t { Candidate, Cell, Block, Ring };
    void Push(float key, EEntry kind, int view, int32_t id);
    // A candidate is worked out into a plan; a cell's blobs, a block's cells, a ring's blocks
    // become candidates.
    void Expand(EEntry kind, int view, int32_t id);
    void EnterView(int view);
    void LeaveView(int view);
    // Blob j as a candidate of the view: the tests of the plan list, in the view's state.
    void Consider(int view, int32_t j);
    void Work(int32_t candidate);
    // Blobs whose intercept times may come out far below the bound (the kick's speed is within
    // a thousandth of the closing speed, where rounding decides the roots).
    void Screen(int view);

    CBlobBrain* m_Brain = nullptr;
    const CBrainIndex* m_Index = nullptr; // the index the views were laid out by, if any
    bool m_Screened = false;              // a view was screened: the kicks' speeds are known
    float m_Threshold = 0.0f;
    int m_Given = 0;
    int m_ViewCount = 0;
    View m_Views[2];
};
