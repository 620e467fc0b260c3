#include "controls/CSelectionCopy.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>

// What the clipboard holds: the formats at once, the data once built. It
// keeps the copy alive, and lets it stop once the clipboard lets go of it.
class CSelectionCopy::CMimeData : public QMimeData
{
public:
    explicit CMimeData(std::shared_ptr<CSelectionCopy> copy) : m_pCopy(std::move(copy)) {}
    ~CMimeData() override
    {
        // No one can ask for the text any more.
        m_pCopy->m_cancel = true;
    }
    QStringList formats() const override { return {QStringLiteral("text/plain"), QStringLiteral("text/html")}; }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override
    {
        if (mime == QLatin1String("text/plain"))
            return m_pCopy->Text();
        if (mime == QLatin1String("text/html"))
            return m_pCopy->Html();
        return {};
    }

private:
    std::shared_ptr<CSelectionCopy> m_pCopy;
};

std::shared_ptr<CSelectionCopy> CSelectionCopy::Start(CDocumentMaker makeDocument, long anchor, long position)
{
    std::shared_ptr<CSelectionCopy> copy(new CSelectionCopy);
    // The application waits for the pool's work before it ends, so no copy
    // outlives what it uses.
    QThreadPool::globalInstance()->start([copy, makeDocument = std::move(makeDocument), anchor, position] {
        copy->Run(makeDocument, anchor, position);
    });
    return copy;
}

CSelectionCopy::~CSelectionCopy() = default;

void CSelectionCopy::Run(const CDocumentMaker& makeDocument, long anchor, long position)
{
    std::unique_ptr<QTextDocument> doc = m_cancel.load() ? nullptr : makeDocument(m_cancel);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bMade = true;
    }
    m_changed.notify_all();
    QString text;
    QString html;
    if (doc && !m_cancel.load()) {
        // As the text control copies a selection of its own document.
        const int last = std::max(0, doc->characterCount() - 1);
        QTextCursor selection(doc.get());
        selection.setPosition(int(std::clamp<long>(anchor, 0, last)));
        selection.setPosition(int(std::clamp<long>(position, 0, last)), QTextCursor::KeepAnchor);
        const QTextDocumentFragment fragment(selection);
        text = fragment.toPlainText();
        if (!m_cancel.load())
            html = fragment.toHtml();
    }
    // The document of a long report is large: it goes here, and its memory
    // back to the system, rather than on the window's thread.
    doc.reset();
    malloc_trim(0);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text = std::move(text);
        m_html = std::move(html);
        m_bDone = true;
    }
    m_changed.notify_all();
}

QMimeData* CSelectionCopy::Data()
{
    return new CMimeData(shared_from_this());
}

void CSelectionCopy::StopMaking()
{
    m_cancel = true;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bMade; });
}

bool CSelectionCopy::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bDone;
}

void CSelectionCopy::Wait() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bDone; });
}

QString CSelectionCopy::Text() const
{
    Wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_text;
}

QString CSelectionCopy::Html() const
{
    Wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_html;
}
