#pragma once

#include <QDialog>

class CLanguage;
class CUtilFuncs;
class QLabel;
class QPushButton;

// The About box (dialog 100): the product's picture as its background, a
// line of text of the maker, a link to the maker's web site and OK. The
// caption names the product and its version.
class CAboutDlg : public QDialog
{
public:
    // Neither is owned.
    CAboutDlg(CLanguage* pLanguage, CUtilFuncs* pUtilFuncs, QWidget* pParent = nullptr);

    // Builds the box (once) and runs it modally.
    int DoModal();
    // Sets the caption and the link; runs before the box is shown.
    bool OnInitDialog();

    QLabel* GetMakerLine() const { return m_pMakerLine; }
    QLabel* GetLink() const { return m_pLink; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CLanguage* m_pLanguage;
    CUtilFuncs* m_pUtilFuncs;
    QLabel* m_pMakerLine;
    QLabel* m_pLink;
    QPushButton* m_pOk;
};
