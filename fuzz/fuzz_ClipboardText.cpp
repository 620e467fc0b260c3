// The clipboard text of copied transactions, pasted into a small project:
// the input is the text's 16-bit units, little-endian. It is pasted as it
// is and once more scrambled with the clipboard key, so that a plain
// document reaches the reading of its members too.

#include "FuzzTools.h"
#include "FuzzProject.h"
#include "core/CTextScrambler.h"
#include "model/CClipboardText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzLists lists;
    const QString text = FuzzTools::Utf16(data, size);
    CTransactionList pasted;
    CClipboardText::Read(text, lists.accounts, lists.categories, pasted);
    CTransactionList plain;
    CClipboardText::Read(CTextScrambler().Scramble(text, CClipboardText::MakeKey()), lists.accounts, lists.categories,
                         plain);
    return 0;
}
