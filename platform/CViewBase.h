#pragma once

#include "platform/CCommandTarget.h"

class CDocumentBase;

// A pane that shows the document. The document calls its views in the order
// they were added. A widget view inherits its widget class and this one.
class CViewBase : public CCommandTarget
{
public:
    CViewBase() = default;
    // Leaves its document.
    ~CViewBase() override;

    // Once, when the view is first shown; by default an update from nobody.
    virtual void OnInitialUpdate();
    // The document changed; sender is the view that caused it (null for the
    // document itself), hint and object are the caller's.
    virtual void OnUpdate(CViewBase* pSender, long hint, void* pObject);

    CDocumentBase* GetDocumentBase() const { return m_pDocument; }

private:
    friend class CDocumentBase;
    CDocumentBase* m_pDocument = nullptr;
};
