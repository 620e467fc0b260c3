#pragma once

#include "controls/CDlgWait.h"
#include "core/CUtilFuncs.h"
#include "online/CServiceQuery.h"

#include <QApplication>
#include <QTimer>

#include <functional>

// A toolbox whose machine answers are the test's: the processor's name and
// whether an outside updater could run.
class CTestToolbox : public CUtilFuncs
{
public:
    QString GetProcessorName() override { return m_strProcessor; }
    bool IsDotNet35Installed() override { return m_bUpdater; }

    QString m_strProcessor = QStringLiteral("  Intel(R) Core(TM) i7 CPU \t");
    bool m_bUpdater = false;
};

// Runs fn(wait dialog) while a "Please Wait…" is on the screen, until fn
// answers true; the poll belongs to the owner and stops with it.
inline void WhenWaitShows(QObject* pOwner, std::function<bool(CDlgWait*)> fn)
{
    auto* pPoll = new QTimer(pOwner);
    QObject::connect(pPoll, &QTimer::timeout, pPoll, [pPoll, fn] {
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            auto* pWait = qobject_cast<CDlgWait*>(pWindow);
            if (pWait && pWait->isVisible() && fn(pWait)) {
                pPoll->stop();
                pPoll->deleteLater();
                return;
            }
        }
    });
    pPoll->start(10);
}
