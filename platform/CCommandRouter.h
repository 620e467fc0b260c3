#pragma once

class CCommandTarget;

// Carries a command from the active view to the document, the main frame and
// the application, and stops at the first that handles it. So the
// document's own commands take precedence over the frame's and the
// application's of the same number.
class CCommandRouter
{
public:
    // Not owned; null removes a step.
    void SetActiveView(CCommandTarget* pView) { m_pView = pView; }
    void SetDocument(CCommandTarget* pDocument) { m_pDocument = pDocument; }
    void SetFrame(CCommandTarget* pFrame) { m_pFrame = pFrame; }
    void SetApplication(CCommandTarget* pApplication) { m_pApplication = pApplication; }

    // True when some target handled the command.
    bool Route(int id) const;
    // Who would handle the command, or null.
    CCommandTarget* FindHandler(int id) const;

private:
    CCommandTarget* m_pView = nullptr;
    CCommandTarget* m_pDocument = nullptr;
    CCommandTarget* m_pFrame = nullptr;
    CCommandTarget* m_pApplication = nullptr;
};
