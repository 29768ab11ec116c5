#include "core/RefCount.h"

#include <gtest/gtest.h>

namespace {

struct CProbe : CRefCountBase {
    explicit CProbe(int* deaths, int* countAtDeath = nullptr) : m_Deaths(deaths), m_CountAtDeath(countAtDeath) {}
    ~CProbe() override
    {
        ++*m_Deaths;
        if (m_CountAtDeath)
            *m_CountAtDeath = GetRefCount();
    }
    int* m_Deaths;
    int* m_CountAtDeath;
    CSmartPtr<CProbe> m_Child;
};

TEST(RefCount, LastHandleDeletesOnceWithoutReadingZero)
{
    int deaths = 0, countAtDeath = -1;
    {
        CSmartPtr<CProbe> a(new CProbe(&deaths, &countAtDeath));
        EXPECT_EQ(a->GetRefCount(), 1);
        {
            CSmartPtr<CProbe> b(a);
            EXPECT_EQ(a->GetRefCount(), 2);
        }
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(countAtDeath, 1);
}

TEST(RefCount, AssignmentCases)
{
    int deaths = 0;
    CSmartPtr<CProbe> a(new CProbe(&deaths));
    CSmartPtr<CProbe> b(a);
    auto& self = a;
    a = self; // self-assignment
    EXPECT_EQ(a->GetRefCount(), 2);
    a = b; // same object through another handle
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(deaths, 0);

    CSmartPtr<CProbe> empty;
    empty.Release(); // releasing an empty handle does nothing
    EXPECT_TRUE(empty.IsNull());

    a = empty;
    b = empty;
    EXPECT_EQ(deaths, 1);
}

TEST(RefCount, AssigningHandleOwnedByOldObjectIsSafe)
{
    // The parent is held only by `holder`; its child is held only by the parent. Assigning the
    // child's handle to `holder` must take the child before the parent (and the handle that
    // was passed in) is freed.
    int deaths = 0;
    CSmartPtr<CProbe> holder(new CProbe(&deaths));
    holder->m_Child = new CProbe(&deaths);
    holder = holder->m_Child;
    EXPECT_EQ(deaths, 1);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->GetRefCount(), 1);
}

} // namespace
