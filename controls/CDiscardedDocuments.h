#pragma once

class QTextDocument;

// Frees the documents the viewers let go of. Freeing the document of a long
// report takes a good part of a second: it is done on a thread of its own,
// one for the process, ended with the application, and the memory goes back
// to the system after each. The window never waits for it.
class CDiscardedDocuments
{
public:
    // Takes the document over and frees it: a small one at once, a large
    // one on the freeing thread.
    static void Discard(QTextDocument* doc, bool small = false);
    // Gives the memory freed so far back to the system, on the freeing
    // thread (after a long report kept compact was let go of).
    static void GiveBack();
    // Waits until the documents let go of so far are freed and their
    // memory given back to the system.
    static void WaitForAll();
};
