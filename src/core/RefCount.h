#pragma once
// Intrusive reference counting: shared objects carry their own count and delete themselves
// when the last handle lets go. Everything runs on the main thread, so the count is plain.

class CRefCountBase {
public:
    CRefCountBase() = default;
    // A copy is a new object: it starts with no owners.
    CRefCountBase(const CRefCountBase&) {}
    CRefCountBase& operator=(const CRefCountBase&) { return *this; }
    virtual ~CRefCountBase() = default;

    CRefCountBase* GetRefCountBase() { return this; }
    int GetRefCount() const { return m_RefCount; }

    void AddRef() { ++m_RefCount; }
    // The last owner deletes the object without first counting down to 0.
    void ReleaseRef()
    {
        if (m_RefCount == 1)
            delete this;
        else
            --m_RefCount;
    }

private:
    int m_RefCount = 0;
};

class CSmartPtrBase {
public:
    virtual ~CSmartPtrBase() { Release(); }

    void Release()
    {
        if (!m_Ptr)
            return;
        CRefCountBase* old = m_Ptr;
        m_Ptr = nullptr;
        old->ReleaseRef();
    }

protected:
    CSmartPtrBase() = default;
    explicit CSmartPtrBase(CRefCountBase* p) : m_Ptr(p)
    {
        if (m_Ptr)
            m_Ptr->AddRef();
    }
    // Takes the new reference before dropping the old one, so that assigning a handle
    // to an object owned only by the old one never touches freed memory.
    void Reset(CRefCountBase* p)
    {
        if (p)
            p->AddRef();
        CRefCountBase* old = m_Ptr;
        m_Ptr = p;
        if (old)
            old->ReleaseRef();
    }

    CRefCountBase* m_Ptr = nullptr;
};

template <class T>
class CSmartPtr : public CSmartPtrBase {
public:
    CSmartPtr() = default;
    CSmartPtr(T* p) : CSmartPtrBase(p) {}
    CSmartPtr(const CSmartPtr& other) : CSmartPtrBase(other.m_Ptr) {}
    template <class U>
    CSmartPtr(const CSmartPtr<U>& other) : CSmartPtrBase(static_cast<T*>(other.Get()))
    {
    }
    CSmartPtr(CSmartPtr&& other) noexcept
    {
        m_Ptr = other.m_Ptr;
        other.m_Ptr = nullptr;
    }

    CSmartPtr& operator=(const CSmartPtr& other)
    {
        if (this != &other)
            Reset(other.m_Ptr);
        return *this;
    }
    CSmartPtr& operator=(CSmartPtr&& other) noexcept
    {
        if (this != &other) {
            CRefCountBase* old = m_Ptr;
            m_Ptr = other.m_Ptr;
            other.m_Ptr = nullptr;
            if (old)
                old->ReleaseRef();
        }
        return *this;
    }
    CSmartPtr& operator=(T* p)
    {
        Reset(p);
        return *this;
    }

    T* Get() const { return static_cast<T*>(m_Ptr); }
    T& operator*() const { return *Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return m_Ptr != nullptr; }
    bool IsNull() const { return m_Ptr == nullptr; }
};
