#pragma once

#include "core/CUtilFuncs.h"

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
