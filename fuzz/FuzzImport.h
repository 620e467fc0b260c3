#pragma once

// An import of a file into the small project (FuzzProject.h), as the import
// dialog runs one: the file's bytes decoded as the dialog decodes them, every
// part taken, the reading in one batch whose database failure is the one
// error it may end with, and the document's recompute afterwards when the
// import changed anything. A file without an account of its own gets "Cash"
// when it asks; messages go nowhere. The project is kept from one input to
// the next and brought back after each (FuzzKeptProject.h).

#include "FuzzKeptProject.h"
#include "FuzzTools.h"
#include "document/CDialogFactory.h"
#include "exchange/CImportTarget.h"
#include "platform/CMessageBox.h"
#include "platform/DialogResults.h"
#include "model/SQLite3Exception.h"

namespace FuzzImport {

class CAnswers : public CDialogFactory
{
public:
    CSelectAccountResult RunSelectAccount(const CSelectAccountRequest&) override
    {
        CSelectAccountResult result;
        result.nModalResult = IDOK;
        result.strChosenName = QStringLiteral("Cash");
        return result;
    }
};

class CUnseen : public CMessageBox
{
public:
    int Show(const QString&, const QString&, int, int buttons) override { return UnattendedAnswer(buttons); }
};

template <typename Read> void Import(const uint8_t* data, size_t size, Read read)
{
    static CAnswers answers;
    static CUnseen unseen;
    CDialogFactory::Register(&answers);
    CMessageBox::Register(&unseen);

    static CKeptProject kept;
    CFuzzProject& fuzz = kept.Project();
    CImportTarget target;
    target.pManager = &fuzz.manager;
    target.pProject = &fuzz.project;
    target.pAccounts = &fuzz.accounts;
    target.pCategories = &fuzz.categories;
    target.pMonths = &fuzz.months;
    target.pSettings = &fuzz.settings;
    target.pCalculator = &fuzz.calculator;
    target.pUtilFuncs = &fuzz.util;
    target.pLanguage = &g_language;
    // The bytes as the import reads a file, in blocks small enough that
    // characters and line breaks fall across their ends.
    const CImportText text = CImportText::FromBytes(FuzzTools::Bytes(data, size), 7);
    try {
        target.RunBatch([&] { read(target, text); });
    } catch (const SQLite3Exception&) {
    }
    if (kept.Changed())
        fuzz.Recalculate();
    kept.Restore();
}

} // namespace FuzzImport
