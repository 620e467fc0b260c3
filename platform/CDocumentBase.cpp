/*
 * Keeps the list of views and each view's m_pDocument in step: AddView, RemoveView and the
 * destructor change both sides together, and UpdateAllViews walks a copy of the list so that a
 * view may leave meanwhile.
 */
#include "platform/CDocumentBase.h"

#include "platform/CViewBase.h"

#include <algorithm>

CDocumentBase::~CDocumentBase()
{
    for (CViewBase* pView : m_views)
        pView->m_pDocument = nullptr;
}

void CDocumentBase::AddView(CViewBase* pView)
{
    if (!pView || pView->m_pDocument == this)
        return;
    // The other document lets go first; otherwise its list would still hold the view, and its
    // destructor would clear the pointer set below.
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocumentBase::RemoveView(CViewBase* pView)
{
    const auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
}

void CDocumentBase::UpdateAllViews(CViewBase* pSender, long hint, void* pObject)
{
    // A view may leave the document while it updates; those after it that
    // are still attached are updated all the same.
    const std::vector<CViewBase*> views = m_views;
    for (CViewBase* pView : views) {
        if (pView == pSender || std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
            continue;
        pView->OnUpdate(pSender, hint, pObject);
    }
}

void CDocumentBase::SetTitle(const QString& title)
{
    m_strTitle = title;
    if (m_titleObserver)
        m_titleObserver(m_strTitle);
}

void CDocumentBase::DeleteContents() {}
