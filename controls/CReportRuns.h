#pragma once

#include <cstddef>
#include <memory>

class CCompactReport;
class QTextDocument;

// The whole of a report kept compact, a run of its parts at a time: each run
// is made into a document of its own, as the whole shows it there (position
// p of the run's document is position Start() + p of the whole). What is
// saved, printed or copied of a report thus takes the memory of one run,
// however long the report is.
//
// A run's document ends with the paragraph that begins the next run (empty,
// or joining two parts of a table): it belongs to the next run.
class CReportRuns
{
public:
    // About a thousand rows of a table: a run's document holds a few MB.
    static constexpr size_t kRunParts = 25;

    explicit CReportRuns(const CCompactReport& report, size_t runParts = kRunParts);

    // The document of the next run; null after the last.
    std::unique_ptr<QTextDocument> Next();

    // Of the run Next made last: its parts [First(), Last()), where it
    // begins in the whole, and whether it is the last run.
    size_t First() const { return m_nFirst; }
    size_t Last() const { return m_nLast; }
    long Start() const;
    bool IsLast() const;

    // The document of the parts [first, last).
    static std::unique_ptr<QTextDocument> Make(const CCompactReport& report, size_t first, size_t last);

private:
    const CCompactReport& m_report;
    size_t m_nRunParts;
    size_t m_nFirst = 0;
    size_t m_nLast = 0;
    bool m_bStarted = false;
};
