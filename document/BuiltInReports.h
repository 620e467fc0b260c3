#pragma once

#include "model/CReportInfo.h"

#include <QString>

class CManager;

// The six built-in report definitions a new project has, written to the
// database and added to the list; their undo and redo texts are added to
// the given ones.
void AddBuiltInReports(CManager& manager, CReportList& reports, QString& undo, QString& redo);
