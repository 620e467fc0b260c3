#include "model/CPeriodMoveTexts.h"

#include "core/CNumberText.h"
#include "model/CDay.h"
#include "model/CManager.h"
#include "platform/LargeTextBuffer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Room for the two commands of one move: their codes, numbers and
// separators take about 100 characters, and an escaped text field seldom
// more than twice its own length.
qsizetype RoomFor(const CTransaction& t)
{
    return 2 * (160 + 2 * (t.m_strName.size() + t.m_strDescription.size()));
}

// A text field that reads back from a command as it was written: without an
// underscore it holds no token that unescaping would turn, and the single
// blank alone reads back as empty.
bool TextReadsBack(const QString& text)
{
    return !text.contains(QLatin1Char('_')) && text != QLatin1String(" ");
}

// An amount that reads back from its six decimals bit for bit.
bool AmountReadsBack(double amount)
{
    char text[400];
    const auto written = std::to_chars(text, text + sizeof(text) - 1, amount, std::chars_format::fixed, 6);
    if (written.ec != std::errc() || !std::isfinite(amount))
        return false;
    *written.ptr = '\0';
    return std::bit_cast<quint64>(CNumberText::ToDouble(text)) == std::bit_cast<quint64>(amount);
}

template <typename T> bool IsAmong(const T* p, const std::vector<const T*>& sorted)
{
    return std::binary_search(sorted.begin(), sorted.end(), p, std::less<>());
}

} // namespace

bool CPeriodMoveTexts::MoveNeedsCommands(const CTransaction& t, const CFoundAgain& found)
{
    // The copy has second 0, parent -1, extra id -1, rate 0 and a target only
    // for a transfer; the replayed create makes the same from the command,
    // with the parent the command names. The extra id and the rate are not
    // compared: every position of the new days holds -1 and 0 after the
    // period command, so no create moves another value among them.
    if (t.GetTime().GetSecond() != 0 || t.m_nParentId != -1)
        return true;
    if (!IsAmong<CAccount>(t.m_pAccount, found.accounts))
        return true;
    if (t.m_nType == CTransaction::Transfer && t.m_pTargetAccount &&
        !IsAmong<CAccount>(t.m_pTargetAccount, found.accounts))
        return true;
    if (t.m_pCategory && !IsAmong<CCategory>(t.m_pCategory, found.categories))
        return true;
    return !TextReadsBack(t.m_strName) || !TextReadsBack(t.m_strDescription) || !AmountReadsBack(t.GetAmount());
}

void CPeriodMoveTexts::MakeTexts(const CDayMove* first, const CDayMove* last, const CFoundAgain* pFoundAgain,
                                 QChar* room, CPart& part)
{
    // For the redo "dt" of the old transaction then "ct" of its copy; the
    // undo has the same two commands with their codes swapped.
    QString commands;
    QString target;
    bool overflowing = false;
    for (const CDayMove* move = first; move != last; ++move) {
        const int sourceDate = move->first->GetDate().GetPacked();
        const int targetDate = move->second->GetDate().GetPacked();
        for (const CTransaction& t : move->first->m_transactions) {
            if (!t.GetAccount() || (pFoundAgain && !MoveNeedsCommands(t, *pFoundAgain)))
                continue;
            target.clear();
            CManager::DayCopyOf(t).AppendCommandText(target, targetDate);
            commands.clear();
            commands += QLatin1String("dt ");
            t.AppendCommandText(commands, sourceDate);
            const qsizetype at = part.Size();
            part.starts.emplace_back(at, at + commands.size());
            commands += QLatin1String("ct ");
            commands += target;
            // Once a stretch has outgrown its room, the rest of it goes on
            // behind, in order.
            overflowing = overflowing || part.written + commands.size() > part.capacity;
            if (overflowing) {
                part.overflow += commands;
            } else {
                std::memcpy(room + part.written, commands.constData(), size_t(commands.size()) * sizeof(QChar));
                part.written += commands.size();
            }
        }
    }
}

void CPeriodMoveTexts::Start(const std::vector<CDayMove>& moves, const CFoundAgain* pFoundAgain, int workers)
{
    if (pFoundAgain) {
        m_foundAgain = *pFoundAgain;
        std::sort(m_foundAgain.accounts.begin(), m_foundAgain.accounts.end(), std::less<>());
        std::sort(m_foundAgain.categories.begin(), m_foundAgain.categories.end(), std::less<>());
    }
    const CFoundAgain* pFound = pFoundAgain ? &m_foundAgain : nullptr;
    qsizetype total = 0;
    for (const CDayMove& move : moves)
        total += qsizetype(move.first->m_transactions.size());
    // A few stretches of about the same number of transactions; on a machine
    // of one core the one worker still runs beside the row writes.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const qsizetype wanted = workers > 0 ? workers : std::min<qsizetype>(cores - 1, 4);
    const qsizetype parts = std::clamp<qsizetype>(wanted, 1, std::max<qsizetype>(total, 1));
    m_parts.assign(size_t(parts), CPart());
    std::vector<std::pair<size_t, size_t>> stretches;
    size_t begin = 0;
    qsizetype done = 0;
    qsizetype room = 0;
    for (qsizetype part = 0; part < parts; ++part) {
        const qsizetype until = total * (part + 1) / parts;
        size_t end = begin;
        CPart& texts = m_parts[size_t(part)];
        texts.begin = room;
        size_t count = 0;
        while (end < moves.size() && (done + qsizetype(count) < until || part + 1 == parts)) {
            for (const CTransaction& t : moves[end].first->m_transactions)
                texts.capacity += RoomFor(t);
            count += moves[end].first->m_transactions.size();
            ++end;
        }
        done += qsizetype(count);
        texts.starts.reserve(count);
        room += texts.capacity;
        stretches.emplace_back(begin, end);
        begin = end;
    }
    // The rooms are only ever written from their starts on: what is left of
    // each is never touched.
    LargeTextBuffer::Reserve(m_redo, room);
    m_redo.resize(room);
    QChar* rooms = m_redo.data();
    m_workers.reserve(size_t(parts));
    for (qsizetype part = 0; part < parts; ++part) {
        CPart& texts = m_parts[size_t(part)];
        const CDayMove* first = moves.data() + stretches[size_t(part)].first;
        const CDayMove* last = moves.data() + stretches[size_t(part)].second;
        QChar* own = rooms + texts.begin;
        m_workers.emplace_back([first, last, pFound, own, &texts] { MakeTexts(first, last, pFound, own, texts); });
    }
}

void CPeriodMoveTexts::Finish()
{
    for (std::jthread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

QStringView CPeriodMoveTexts::Slice(const CPart& part, qsizetype at, qsizetype count) const
{
    if (at < part.written)
        return QStringView(m_redo.constData() + part.begin + at, count);
    return QStringView(part.overflow).sliced(at - part.written, count);
}

QString CPeriodMoveTexts::UndoText(QStringView front, QStringView back) const
{
    qsizetype size = front.size() + back.size();
    for (const CPart& part : m_parts)
        size += part.Size();
    QString text;
    LargeTextBuffer::Reserve(text, size);
    text += front;
    for (auto part = m_parts.rbegin(); part != m_parts.rend(); ++part) {
        qsizetype end = part->Size();
        for (auto it = part->starts.rbegin(); it != part->starts.rend(); ++it) {
            const auto [deleteAt, createAt] = *it;
            text += QLatin1String("dt ");
            text += Slice(*part, createAt + 3, end - createAt - 3);
            text += QLatin1String("ct ");
            text += Slice(*part, deleteAt + 3, createAt - deleteAt - 3);
            end = deleteAt;
        }
    }
    text += back;
    return text;
}

QString CPeriodMoveTexts::TakeRedoText(QStringView back)
{
    qsizetype size = back.size();
    bool overflowed = false;
    for (const CPart& part : m_parts) {
        size += part.Size();
        overflowed = overflowed || !part.overflow.isEmpty();
    }
    QString text;
    if (overflowed) {
        // A stretch outgrew its room: the text is put together anew.
        LargeTextBuffer::Reserve(text, size);
        for (const CPart& part : m_parts) {
            text += QStringView(m_redo.constData() + part.begin, part.written);
            text += part.overflow;
        }
        text += back;
    } else {
        // Each room's commands move down behind those of the rooms before;
        // a room starts no earlier than those end, so no room is written
        // over before it has moved.
        QChar* data = m_redo.data();
        qsizetype at = 0;
        for (const CPart& part : m_parts) {
            std::memmove(data + at, data + part.begin, size_t(part.written) * sizeof(QChar));
            at += part.written;
        }
        m_redo.truncate(at);
        m_redo += back;
        text = std::move(m_redo);
        // The rooms were sized for every move's commands; a record that
        // keeps few of them must not hold on to the room of all.
        if (text.size() < text.capacity() / 4)
            text.squeeze();
    }
    m_parts.clear();
    m_redo = QString();
    return text;
}
