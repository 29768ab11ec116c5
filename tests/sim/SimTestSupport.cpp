/*
 * Gives the simulation tests their helpers: a temporary home for the whole test run, a check of a
 * world's structure, a byte-exact dump of its blobs, and totals of mass and momentum. The world
 * helpers only read the world they are given and visit the slots below m_BlobCount. The check
 * returns readable text, while the dump is meant for comparing one state with another.
 */
#include "SimTestSupport.h"

#include <cstring>
#include <sstream>

namespace sim_test {

namespace {

// Log lines ("zero mass!", wall errors) go to a temporary home, never the user's.
class CTempHomeEnvironment : public ::testing::Environment {
public:
    // The home is created here and not in a constructor, because the environment object itself is
    // built during static initialisation, before any test run has started.
    void SetUp() override { m_Home = std::make_unique<tarvo_test::CTempHome>(); }
    void TearDown() override { m_Home.reset(); }

private:
    std::unique_ptr<tarvo_test::CTempHome> m_Home;
};

// Registering from a static initialiser puts the environment in place before the tests run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_HomeEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempHomeEnvironment);

// Copies the raw bytes, so 0.0 and -0.0 differ while identical NaNs match. Use it for plain
// scalars: padding inside a struct would add unpredictable bytes.
template <class T>
void Put(std::string& out, const T& value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Relies on the blobs lying in one contiguous array that starts at Blob(0). A null link becomes
// -1.
int IndexOf(const CDavodavuva& w, const CBlob* b)
{
    return b ? static_cast<int>(b - &w.Blob(0)) : -1;
}

} // namespace

std::string CheckWorld(const CDavodavuva& w)
{
    std::ostringstream err;
    // Returns at once, since a bad count would send the loop below to invalid slots.
    if (w.m_BlobCount < 0 || w.m_BlobCount > kMaxBlobs)
        return "blob count out of range";
    for (int i = 0; i < w.m_BlobCount; ++i) {
        const CBlob& b = w.Blob(i);
        if (b.m_Id != i)
            err << "blob " << i << " has id " << b.m_Id << "; ";
        const float values[] = {b.m_X, b.m_Y, b.m_VX, b.m_VY, b.m_Mass, b.m_Radius, b.m_FX, b.m_FY};
        for (float v : values) {
            if (!std::isfinite(v)) {
                err << "blob " << i << " has a non-finite value; ";
                // One message per blob is enough, however many of its values are bad.
                break;
            }
        }
        // Written as a negated comparison so that a NaN mass fails too.
        if (!(b.m_Mass > 0.0f))
            err << "blob " << i << " has mass " << b.m_Mass << "; ";
    }
    err << w.CheckList();
    return err.str();
}

std::string DumpBlobs(const CDavodavuva& w)
{
    std::string out;
    Put(out, w.m_BlobCount);
    for (int i = 0; i < w.m_BlobCount; ++i) {
        const CBlob& b = w.Blob(i);
        Put(out, b.m_Id);
        Put(out, b.m_X);
        Put(out, b.m_Y);
        Put(out, b.m_Angle);
        Put(out, b.m_VX);
        Put(out, b.m_VY);
        Put(out, b.m_FX);
        Put(out, b.m_FY);
        Put(out, b.m_Mass);
        Put(out, b.m_Radius);
        Put(out, b.m_EjectSpeed);
        const bool flags[] = {b.m_IsAttractor, b.m_IsCarrier, b.m_IsRepulsor, b.m_IsSeed, b.m_HasBrain,
                              b.m_IsTarget, b.m_IsFrozen, b.m_IsAntimatter, b.m_HalfForceOnce, b.m_EatenThisStep};
        for (bool f : flags)
            Put(out, f);
        Put(out, b.m_ClaimedBy);
        Put(out, b.m_SplitTimer);
        Put(out, b.m_SeedCount);
        Put(out, b.m_GrowthPulse);
        Put(out, b.m_GrowthGlow);
        Put(out, b.m_GrowthThisStep);
        Put(out, b.m_ImpactDamping);
        // Indices keep the dump independent of where the world lies in memory, so two worlds can
        // be compared.
        Put(out, IndexOf(w, b.m_Prev));
        Put(out, IndexOf(w, b.m_Next));
        Put(out, b.m_AnimNoise);
    }
    return out;
}

double SignedMass(const CDavodavuva& w)
{
    double sum = 0;
    for (int i = 0; i < w.m_BlobCount; ++i) {
        const CBlob& b = w.Blob(i);
        // For example, matter of mass 3 and antimatter of mass 2 give 1.
        sum += b.m_IsAntimatter ? -static_cast<double>(b.m_Mass) : b.m_Mass;
    }
    return sum;
}

void Momentum(const CDavodavuva& w, double& px, double& py)
{
    // The outputs are overwritten, so the caller need not clear them.
    px = py = 0;
    for (int i = 0; i < w.m_BlobCount; ++i) {
        const CBlob& b = w.Blob(i);
        // The cast comes before the multiplication, so the product is not first rounded to float.
        // Antimatter counts with positive mass here, unlike in SignedMass.
        px += static_cast<double>(b.m_Mass) * b.m_VX;
        py += static_cast<double>(b.m_Mass) * b.m_VY;
    }
}

} // namespace sim_test
