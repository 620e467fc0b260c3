#pragma once

#include "platform/CCommandTarget.h"

#include <QString>

#include <functional>
#include <vector>

class CViewBase;

// The document side of the document/view pair: the views in the order they
// were added, the title shown in the main window, the path the document was
// last loaded from or saved to, and the modified mark.
class CDocumentBase : public CCommandTarget
{
public:
    CDocumentBase() = default;
    // Lets go of its views; they are not destroyed.
    ~CDocumentBase() override;

    // Appends the view (a view already held by another document leaves it).
    void AddView(CViewBase* pView);
    void RemoveView(CViewBase* pView);
    const std::vector<CViewBase*>& GetViews() const { return m_views; }

    // OnUpdate of every view but the sender, in the order they were added.
    void UpdateAllViews(CViewBase* pSender, long hint = 0, void* pObject = nullptr);

    virtual void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_strTitle; }
    // Told of every title change (the main frame shows the title).
    void SetTitleObserver(std::function<void(const QString&)> observer) { m_titleObserver = std::move(observer); }

    void SetPathName(const QString& path) { m_strPathName = path; }
    const QString& GetPathName() const { return m_strPathName; }

    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }

    // Empties the document's data; the base has none.
    virtual void DeleteContents();

private:
    std::vector<CViewBase*> m_views;
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    std::function<void(const QString&)> m_titleObserver;
};
