#include "exchange/CImportTarget.h"

#include "core/CLanguage.h"
#include "core/CLanguageResources.h"
#include "exchange/CTransferMatcher.h"
#include "exchange/ExchangeIds.h"
#include "platform/CMessageBox.h"

#include "core/Bounds.h"
#include "core/StoredText.h"
#include "core/CLocaleFormat.h"
#include "core/CUtilFuncs.h"
#include "document/CDialogFactory.h"
#include "model/CManager.h"
#include "model/CProject.h"
#include "model/CRateManager.h"
#include "model/CTransactionRowWriter.h"
#include "model/SQLite3Exception.h"
#include "model/SQLite3Statement.h"
#include "platform/DialogResults.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CImportTarget::CImportTarget() = default;
CImportTarget::~CImportTarget() = default;
CImportTarget::CImportTarget(CImportTarget&&) noexcept = default;
CImportTarget& CImportTarget::operator=(CImportTarget&&) noexcept = default;

bool CImportTarget::InRange(const CTime& date) const
{
    if (bAllDates)
        return true;
    const CTime noon(date.GetYear(), date.GetMonth(), date.GetDay(), 12, 0, 0);
    return rangeStart <= noon && noon <= rangeEnd;
}

// Opened without waiting (a FIFO without a writer would hold the import
// forever) and looked at once open, so a link or a file swapped after the
// dialog's own look is caught too; a file that grows while it is read stops
// at the bound.
CImportTarget::FileRead CImportTarget::ReadFileText(const QString& path, std::optional<CImportText>& text,
                                                    qint64 maxBytes)
{
    text.reset();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return FileRead::CannotOpen;
    const auto closeWith = [fd](FileRead result) {
        ::close(fd);
        return result;
    };
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return closeWith(FileRead::CannotOpen);
    if (!S_ISREG(info.st_mode))
        return closeWith(FileRead::NotAFile);
    if (info.st_size > maxBytes)
        return closeWith(FileRead::TooLarge);
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size) + 1);
    // Reads are whole blocks: some files of the kernel refuse a read whose
    // size is no multiple of their record (/proc/self/pagemap, 8 bytes), and
    // a read of the byte past the bound would then fail as though the file
    // could not be opened. The text may go one block past the bound.
    constexpr qint64 kBlock = 1 << 20;
    for (;;) {
        if (bytes.size() > maxBytes)
            return closeWith(FileRead::TooLarge);
        const qint64 room = kBlock;
        const qsizetype had = bytes.size();
        bytes.resize(had + qsizetype(room));
        const ssize_t got = ::read(fd, bytes.data() + had, size_t(room));
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        if (got < 0)
            return closeWith(FileRead::CannotOpen);
        bytes.resize(had + qsizetype(got));
        if (got == 0)
            break;
    }
    ::close(fd);
    text = CImportText::FromBytes(std::move(bytes));
    return FileRead::Read;
}

QString CImportTarget::DecodeText(QByteArray bytes)
{
    return CImportText::FromBytes(std::move(bytes)).ToString();
}

bool CImportTarget::IsLineTooLong(qsizetype length)
{
    return length > Bounds::kMaxImportLineLength;
}

QString CImportTarget::CategoryPath(const QString& given)
{
    // A name keeps no tab or line end (StoredText::OneLine): a file's name
    // holding one finds the category made from it, in this import or an
    // earlier one.
    const QString text = StoredText::OneLine(given);
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return text.trimmed();
    return text.left(colon).trimmed() + u':' + text.mid(colon + 1).trimmed();
}

void CImportTarget::BeginBatch()
{
    NoteProjectBefore();
    pManager->BeginTransaction();
}

void CImportTarget::NoteProjectBefore()
{
    if (m_bNoted)
        return;
    m_bNoted = true;
    m_bSeveralCurrenciesBefore = pProject && pProject->HasSeveralCurrencies();
    if (pAccounts)
        for (const CAccount& account : *pAccounts)
            m_accountCurrenciesBefore.insert(account.GetCurrencyCodeText());
    IndexExisting();
}

void CImportTarget::EndBatch()
{
    m_pRows.reset();
    try {
        pManager->CommitTransaction();
    } catch (...) {
        pManager->RollbackOpenTransaction();
        throw;
    }
}

// The failure that ended the batch is the one worth telling; a rollback that
// fails too (SQLite may have ended the transaction itself) adds nothing.
void CImportTarget::AbandonBatch()
{
    m_pRows.reset();
    try {
        pManager->RollbackOpenTransaction();
    } catch (const SQLite3Exception&) {
    }
}

std::optional<CTime> CImportTarget::ParseDate(const QString& text)
{
    auto it = m_dates.constFind(text);
    if (it == m_dates.cend()) {
        std::optional<CTime> date;
        if (!m_dateLocale) {
            date = pUtilFuncs->ParseDate(text);
        } else if (const std::optional<QDate> day =
                       CLocaleFormat::ParseDate(text, *m_dateLocale, CTime::GetCurrentTime().GetYear())) {
            date = CTime(day->year(), day->month(), day->day(), 12, 0, 0);
        }
        it = m_dates.insert(text, date);
    }
    return it.value();
}

void CImportTarget::ReadDatesDayFirst(bool bDayFirst)
{
    CLocaleInfo locale = CLocaleInfo::UserDefault();
    locale.Set(CLocaleInfo::SShortDate, bDayFirst ? QStringLiteral("d/M/yyyy") : QStringLiteral("M/d/yyyy"));
    m_dateLocale = locale;
    m_dates.clear();
}

// Each number keeps at most its first few digits: a field of any length
// is looked at without overflow, and a number of more digits is no day,
// month or two-digit year.
CImportTarget::CDateVote CImportTarget::DateOrderVote(QStringView text)
{
    constexpr int kDigitsKept = 4;
    int numbers[2] = {};
    int count = 0;
    bool dotted = false;
    for (qsizetype i = 0; i < text.size() && count < 3;) {
        if (text.at(i).isLetter())
            return {};
        if (!text.at(i).isDigit()) {
            dotted = dotted || (count > 0 && text.at(i) == u'.');
            ++i;
            continue;
        }
        const qsizetype start = i;
        int value = 0;
        for (; i < text.size() && text.at(i).isDigit(); ++i)
            if (i - start < kDigitsKept)
                value = value * 10 + text.at(i).digitValue();
        if (count < 2 && i - start > 2)
            return {};
        if (count < 2)
            numbers[count] = value;
        ++count;
    }
    if (count < 3)
        return {};
    CDateVote vote;
    vote.bDotted = dotted;
    if (numbers[0] > 12 && numbers[1] <= 12)
        vote.nVote = 1;
    else if (numbers[1] > 12 && numbers[0] <= 12)
        vote.nVote = -1;
    else
        vote.bEitherWay = numbers[0] != numbers[1] && numbers[0] > 0 && numbers[1] > 0;
    return vote;
}

bool CImportTarget::DayFirstByVotes(int dayFirst, int monthFirst, bool dotted)
{
    if (dayFirst != monthFirst)
        return dayFirst > monthFirst;
    return dotted || LocaleIsDayFirst();
}

bool CImportTarget::LocaleIsDayFirst()
{
    const QString pattern = CLocaleInfo::UserDefault().Get(CLocaleInfo::SShortDate);
    const qsizetype day = pattern.indexOf(u'd');
    const qsizetype month = pattern.indexOf(u'M');
    return day >= 0 && month >= 0 && day < month;
}

std::optional<CTime> CImportTarget::ParseTime(const QString& text)
{
    auto it = m_times.constFind(text);
    if (it == m_times.cend())
        it = m_times.insert(text, pUtilFuncs->ParseTime(text));
    return it.value();
}

int CImportTarget::NextTransactionId()
{
    if (m_nNextId <= 0)
        m_nNextId = pManager->GetFreshId(CManager::IdKind::Transaction);
    return m_nNextId;
}

void CImportTarget::TransactionInserted(int id)
{
    if (id >= m_nNextId)
        m_nNextId = id + 1;
}

void CImportTarget::IndexLists()
{
    if (m_bIndexed)
        return;
    m_bIndexed = true;
    // The first of equal names, as a walk through the list finds it.
    for (CAccount& account : *pAccounts) {
        const QString key = AccountKey(account.m_strName);
        if (!m_accountsByName.contains(key))
            m_accountsByName.insert(key, &account);
    }
    for (CCategory& category : *pCategories) {
        const QString name = StoredText::OneLine(category.m_strName).trimmed();
        IndexCategory(name, &category);
        for (CCategory& sub : category.m_subcategories)
            IndexCategory(name + u':' + StoredText::OneLine(sub.m_strName).trimmed(), &sub);
    }
}

QString CImportTarget::AccountKey(const QString& name)
{
    // As the account keeps its name: a file's name with a tab or a line end
    // finds the account made from it.
    return StoredText::OneLine(name);
}

QString CImportTarget::KindKey(const QString& path, int type)
{
    return path + u'\x1f' + QString::number(type);
}

void CImportTarget::IndexCategory(const QString& path, CCategory* pCategory)
{
    if (!m_categoriesByPath.contains(path))
        m_categoriesByPath.insert(path, pCategory);
    const QString key = KindKey(path, pCategory->GetType());
    if (!m_categoriesByKind.contains(key))
        m_categoriesByKind.insert(key, pCategory);
}

void CImportTarget::Reindex()
{
    m_bIndexed = false;
    m_accountsByName.clear();
    m_categoriesByPath.clear();
    m_categoriesByKind.clear();
}

CAccount* CImportTarget::FindAccount(const QString& name)
{
    IndexLists();
    const auto placed = m_placedAccounts.constFind(name);
    if (placed != m_placedAccounts.cend() && !placed->isEmpty())
        return m_accountsByName.value(AccountKey(*placed), nullptr);
    return m_accountsByName.value(AccountKey(name), nullptr);
}

bool CImportTarget::MayPlaceAccount(const QString& fileAccount, const QString& currency)
{
    NoteProjectBefore();
    if (fileAccount.isEmpty() || m_bAllNew || m_placedAccounts.contains(fileAccount) || !m_bSeveralCurrenciesBefore)
        return false;
    return currency.isEmpty() ? !m_accountCurrenciesBefore.isEmpty() : m_accountCurrenciesBefore.contains(currency);
}

CAccount* CImportTarget::AskForAccount(const QString& fileAccount, const QString& currency)
{
    CSelectAccountRequest request;
    request.pAccounts = pAccounts;
    request.pMonths = pMonths;
    request.pManager = pManager;
    request.pProject = pProject;
    request.pSettings = pSettings;
    request.pCalculator = pCalculator;
    request.strFileAccount = fileAccount;
    request.strCurrency = currency;
    CSelectAccountResult result;
    OnWindowThread([&] { result = CDialogFactory::Current().RunSelectAccount(request); });
    // The accounts dialog it opens may have added accounts.
    Reindex();
    // Cancel (or Escape) stops the import, whichever account it asks about.
    if (result.nModalResult != IDOK)
        throw CImportCancelled();
    if (result.bAllNew)
        m_bAllNew = true;
    const QString chosen = result.bAllNew ? QString() : result.strChosenName;
    CAccount* pChosen = chosen.isEmpty() ? nullptr : FindAccount(chosen);
    if (!fileAccount.isEmpty())
        m_placedAccounts.insert(fileAccount, pChosen ? pChosen->m_strName : QString());
    return pChosen;
}

CCategory* CImportTarget::FindCategory(const QString& path)
{
    IndexLists();
    return m_categoriesByPath.value(CategoryPath(path), nullptr);
}

CCategory* CImportTarget::FindCategory(const QString& path, int type)
{
    IndexLists();
    return m_categoriesByKind.value(KindKey(CategoryPath(path), type), nullptr);
}

CCategory* CImportTarget::CategoryForType(CCategory* pNamed, int type, bool& bAgainstKind)
{
    bAgainstKind = pNamed && pNamed->GetType() != type;
    if (!bAgainstKind)
        return pNamed;
    QString path = pNamed->m_strName.trimmed();
    if (pNamed->m_pParent)
        path = pNamed->m_pParent->m_strName.trimmed() + u':' + path;
    return FindCategory(path, type);
}

CCategory* CImportTarget::AddCategory(const QString& text, int type)
{
    const QString path = CategoryPath(text);
    if (path.isEmpty())
        return nullptr;
    if (CCategory* pFound = FindCategory(path))
        return pFound;
    const qsizetype colon = path.indexOf(u':');
    CCategory* pParent = nullptr;
    if (colon >= 0) {
        pParent = AddCategory(path.left(colon), type);
        if (!pParent)
            return nullptr;
    }
    if (m_nNextCategoryId <= 0)
        m_nNextCategoryId = pManager->GetFreshId(CManager::IdKind::Category);
    CCategory category;
    category.m_nId = m_nNextCategoryId;
    category.m_strName = colon >= 0 ? path.mid(colon + 1) : path;
    category.m_nType = pParent ? pParent->m_nType : type;
    category.m_pParent = pParent;
    CCategoryList& list = pParent ? pParent->m_subcategories : *pCategories;
    QString undo;
    QString redo;
    pManager->InsertCategory(category, list, undo, redo, true);
    ++m_nNextCategoryId;
    Keep(undo, redo);
    CCategory* pAdded = &list.back();
    IndexCategory(path, pAdded);
    return pAdded;
}

CAccount* CImportTarget::AddAccount(const QString& name, const QString& number, int type,
                                    const QString& currencyCode, const QString& bankName, const QString& notes)
{
    // Past the bound the file is read on only to count its accounts, so the
    // refusal names the size the file asks for, not where it stopped.
    if (!m_refusedAccounts.isEmpty() ||
        !CProject::SizeDamage(qint64(pAccounts->size()) + 1, pProject->m_start, pProject->m_finish).isEmpty()) {
        m_refusedAccounts.insert(name);
        return nullptr;
    }
    IndexLists();
    if (m_nNextAccountId <= 0)
        m_nNextAccountId = pManager->GetFreshId(CManager::IdKind::Account);
    QString undo;
    QString redo;
    pManager->AddAccount(name, number, type, currencyCode, bankName, notes, *pAccounts, pProject->m_currencies,
                         *pProject, undo, redo, true, m_nNextAccountId);
    ++m_nNextAccountId;
    Keep(undo, redo);
    CAccount* pAdded = &pAccounts->back();
    const QString key = AccountKey(name);
    if (!m_accountsByName.contains(key))
        m_accountsByName.insert(key, pAdded);
    return pAdded;
}

void CImportTarget::ThrowIfRefused() const
{
    if (m_refusedAccounts.isEmpty())
        return;
    throw CImportRefused{CProject::SizeDamage(qint64(pAccounts->size()) + m_refusedAccounts.size(), pProject->m_start,
                                              pProject->m_finish)};
}

int CImportTarget::InsertTransaction(CDay* pDay, const CSimpleTime& time, const QString& title, int type,
                                     CAccount* pAccount, CCategory* pCategory, CAccount* pTarget, double amount,
                                     bool approved, const QString& description, bool bCheckRepeated)
{
    // A refused import writes nothing more: it is rolled back at its end.
    if (!m_refusedAccounts.isEmpty())
        return -1;
    NoteProjectBefore();
    if (bCheckRepeated && !m_existing->isEmpty() && pDay && pAccount) {
        const auto known = m_existing->find(RecordKey(pAccount, pTarget, pDay, type, amount, title));
        if (known != m_existing->end() && known.value() > 0) {
            --known.value();
            m_held.push_back({pDay, time, title, type, pAccount, pCategory, pTarget, amount, approved, description});
            return kHeldBack;
        }
    }
    if (!m_pRows)
        m_pRows = std::make_unique<CTransactionRowWriter>(*pManager);
    const int id =
        pManager->InsertTransaction(*m_pRows, m_placement, pDay, time, title, type, pAccount, pCategory, pTarget,
                                    amount, approved, description, pMonths, NextTransactionId(), m_undo, m_redo);
    if (id > 0)
        TransactionInserted(id);
    // Such a transfer reaches its target at one to one: the file's balance
    // of the target then differs, and the closing message says why.
    if (id > 0 && pTarget && type == CTransaction::Transfer) {
        const int from = pAccount->GetCurrencyCode();
        const int to = pTarget->GetCurrencyCode();
        const CSimpleDate& day = pDay->GetDate();
        if (from != to && !IsRated(from, to, day))
            ++nUnratedConversions;
    }
    PackLongTexts();
    return id;
}

// Every rate of a new store is 1.0, and a rate store does not tell a rate
// set to 1.0 (a currency pegged one to one to the pivot) from one never
// set. A day for which the rates were entered or fetched holds some rate
// other than 1.0 among the project's currencies: a 1.0 there is a rate.
// A day whose every rate is 1.0 has none, and the project converts one to
// one; so does an unreadable rate. The pivot currency needs none.
bool CImportTarget::IsRated(int fromCode, int toCode, const CSimpleDate& day) const
{
    const CRateManager* pRates = pProject->GetRateManager();
    const auto rate = [&](int code) {
        if (code == CProject::PivotCode || code < 1 || code > CRateManager::CurrencySlots)
            return 1.0;
        return pRates ? double(pRates->GetRate(day.GetYear(), day.GetMonth(), day.GetDay(), code)) : 0.0;
    };
    for (int code : {fromCode, toCode})
        if (const double r = rate(code); !std::isfinite(r) || r == 0.0)
            return false;
    for (int code : {fromCode, toCode})
        if (rate(code) != 1.0)
            return true;
    for (const CCurrencyItem& currency : pProject->m_currencies)
        if (rate(currency.code) != 1.0 && std::isfinite(rate(currency.code)) && rate(currency.code) != 0.0)
            return true;
    return false;
}

QString CImportTarget::RecordKey(const CAccount* pAccount, const CAccount* pTarget, const CDay* pDay, int type,
                                 double amount, const QString& title)
{
    return QStringLiteral("%1 %2 %3 %4 %5 ")
               .arg(quintptr(pAccount))
               .arg(quintptr(pTarget))
               .arg(pDay->GetDate().GetPacked())
               .arg(type)
               .arg(std::llround(amount * 100.0)) +
           title;
}

void CImportTarget::IndexExisting()
{
    m_existing.emplace();
    if (!pMonths)
        return;
    for (const CMonth& month : *pMonths)
        for (const CDay& day : month.m_days)
            for (const CTransaction& t : day.m_transactions)
                ++(*m_existing)[RecordKey(t.m_pAccount, t.IsTransfer() ? t.m_pTargetAccount : nullptr, &day, t.m_nType,
                                          t.GetAmount(), t.m_strName)];
}

int CImportTarget::ExistingCount(const QString& key)
{
    NoteProjectBefore();
    return m_existing->value(key, 0);
}

void CImportTarget::Keep(const QString& undo, const QString& redo)
{
    if (!undo.isEmpty())
        m_undo.Prepend(undo);
    m_redo += redo;
    PackLongTexts();
}

// Every transaction adds its command to both texts: a file of a million of
// them would hold hundreds of megabytes of commands until the end. Pieces
// of a quarter of the usual size keep what waits to be packed small beside
// the file.
void CImportTarget::PackLongTexts()
{
    constexpr qsizetype kPieceChars = CUndoRecord::kPieceChars / 4;
    if (m_undo.Size() >= kPieceChars) {
        QString piece;
        m_undo.PrependTo(piece);
        m_packedUndo.Add(piece);
    }
    if (m_redo.size() >= kPieceChars) {
        m_packedRedo.Add(m_redo);
        // The room stays for the next piece.
        m_redo.resize(0);
    }
}

CUndoRecord CImportTarget::TakeUndoRecord()
{
    CUndoRecord record;
    m_undo.PrependTo(record.m_strUndo);
    record.m_strRedo = std::move(m_redo);
    m_redo = QString();
    // The rest of a text packed in part is its front (undo) or its end.
    if (!m_packedUndo.IsEmpty()) {
        m_packedUndo.Add(record.m_strUndo);
        record.TakePacked(m_packedUndo.Take(), QByteArray());
    }
    if (!m_packedRedo.IsEmpty()) {
        m_packedRedo.Add(record.m_strRedo);
        record.TakePacked(QByteArray(), m_packedRedo.Take());
    }
    return record;
}

void CImportTarget::Step(qint64 done, qint64 total)
{
    if (pProgress && total > 0)
        pProgress->store(int(std::min<qint64>(1000, done * 1000 / total)), std::memory_order_relaxed);
    if (pCancel && pCancel->load(std::memory_order_relaxed))
        throw CImportCancelled();
}

void CImportTarget::PlaceWaiting()
{
    m_placement.PlaceAll();
}

void CImportTarget::OnWindowThread(const std::function<void()>& work)
{
    // What runs there may read or change the days (the accounts dialog).
    PlaceWaiting();
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || QThread::currentThread() == pApp->thread()) {
        work();
        return;
    }
    if (!pQuestions) {
        QMetaObject::invokeMethod(pApp, work, Qt::BlockingQueuedConnection);
        return;
    }
    if (!pQuestions->Ask(work))
        throw CImportCancelled();
}

struct CWindowQuestions::CState
{
    std::mutex mutex;
    std::condition_variable changed;
    bool bEnded = false;
    // The question of the moment has been answered.
    bool bAnswered = false;
};

CWindowQuestions::CWindowQuestions() : m_pState(std::make_shared<CState>()) {}

bool CWindowQuestions::Ask(const std::function<void()>& work)
{
    const std::shared_ptr<CState> pState = m_pState;
    {
        std::lock_guard<std::mutex> lock(pState->mutex);
        if (pState->bEnded)
            return false;
        pState->bAnswered = false;
    }
    // The queued call holds the state, not the worker's stack: it may run
    // after the worker has gone on, and then does nothing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pState, &work] {
            {
                std::lock_guard<std::mutex> lock(pState->mutex);
                if (pState->bEnded)
                    return;
            }
            work();
            std::lock_guard<std::mutex> lock(pState->mutex);
            pState->bAnswered = true;
            pState->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(pState->mutex);
    pState->changed.wait(lock, [&] { return pState->bAnswered || pState->bEnded; });
    return pState->bAnswered;
}

void CWindowQuestions::End()
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->bEnded = true;
    m_pState->changed.notify_all();
}

void CImportTarget::SettleRepeated(CTransferMatcher& matcher, CImportReport& report)
{
    const int repeated = int(m_held.size()) + matcher.SetAsideRepeated();
    if (repeated == 0)
        return;
    int answer = IDNO;
    OnWindowThread([&] {
        answer = CMessageBox::Message(
            g_resources.GetDialogCount(ExchangeId::ImportDialog, ExchangeId::ImportRepeatedQuestion, repeated),
            pLanguage->GetText(ExchangeId::ProductNameText), CMessageBox::IconQuestion,
            CMessageBox::ButtonsYesNoDefaultNo);
    });
    if (answer != IDYES) {
        report.nAlreadyThere = repeated;
        m_held.clear();
        return;
    }
    report.nBroughtAgain = repeated;
    for (const CHeldRecord& r : std::exchange(m_held, {})) {
        InsertTransaction(r.pDay, r.time, r.strTitle, r.nType, r.pAccount, r.pCategory, r.pTarget, r.dAmount,
                          r.bApproved, r.strDescription, false);
        ++report.nTransactions;
    }
    matcher.TakeBackRepeated();
}

CCategory* CImportTarget::RateDifferenceCategory(int type)
{
    if (!bCategories)
        return nullptr;
    const QString name = g_resources.GetDialogText(
        ExchangeId::ImportDialog, type == CTransaction::Income ? ExchangeId::RateGainsCategoryText
                                                                : ExchangeId::RateLossesCategoryText);
    if (CCategory* pFound = FindCategory(name, type))
        return pFound;
    if (FindCategory(name))
        return nullptr;
    return AddCategory(name, type);
}
