/*
 * Takes a dying view off its document and turns the first showing into an ordinary update.
 */
#include "platform/CViewBase.h"

#include "platform/CDocumentBase.h"

CViewBase::~CViewBase()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CViewBase::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CViewBase::OnUpdate(CViewBase*, long, void*) {}
