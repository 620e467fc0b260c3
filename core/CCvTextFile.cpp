/*
 * Turns the open flags into a Qt open mode and moves text through one QFile as raw bytes. Reads
 * and writes depend on an Open that succeeded, because m_bOpen guards each of them. Reads start at
 * the current position, so a second read without reopening finds nothing left.
 */
#include "core/CCvTextFile.h"

#include "core/CUtilFuncs.h"

CCvTextFile::CCvTextFile() = default;

CCvTextFile::~CCvTextFile()
{
    if (m_bOpen)
        m_file.close();
}

bool CCvTextFile::Open(const QString& path, unsigned flags)
{
    if (m_bOpen)
        Close();
    QIODevice::OpenMode mode;
    // modeRead is zero and cannot be tested, so it is what remains when neither write flag is set.
    if (flags & modeReadWrite)
        mode = QIODevice::ReadWrite;
    else if (flags & modeWrite)
        mode = QIODevice::WriteOnly;
    else
        mode = QIODevice::ReadOnly;
    if (flags & modeCreate) {
        if (!(flags & modeNoTruncate) && mode != QIODevice::ReadOnly)
            mode |= QIODevice::Truncate;
        else if (mode == QIODevice::WriteOnly)
            mode = QIODevice::ReadWrite; // Qt empties a file opened for writing only

    } else {
        // Without modeCreate a missing path makes the open fail instead of leaving a new file
        // behind.
        mode |= QIODevice::ExistingOnly;
    }
    m_file.setFileName(path);
    m_bOpen = m_file.open(mode);
    return m_bOpen;
}

void CCvTextFile::Close()
{
    if (m_bOpen)
        m_file.close();
    m_bOpen = false;
}

void CCvTextFile::WriteAnsiBytes(const QByteArray& text)
{
    if (m_bOpen)
        m_file.write(text);
}

void CCvTextFile::WriteAnsi(const QString& text)
{
    if (!m_bOpen)
        return;
    CUtilFuncs toolbox;
    WriteAnsiBytes(toolbox.WideToAnsi(text));
}

void CCvTextFile::WriteUnicode(const QString& text)
{
    if (!m_bOpen)
        return;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // The low byte goes first whatever the machine's byte order; a surrogate pair is written as
    // two units.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    m_file.write(bytes);
}

QByteArray CCvTextFile::ReadAllAnsi()
{
    if (!m_bOpen)
        return QByteArray();
    return m_file.readAll();
}

QString CCvTextFile::ReadAllUnicode()
{
    if (!m_bOpen)
        return QString();
    return UnitsFromBytes(m_file.readAll());
}

QString CCvTextFile::UnitsFromBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve((bytes.size() + 1) / 2);
    // Bytes 41 00 42 give the units 0x0041 and 0x0042, the missing high byte counting as 0.
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const char16_t low = char16_t(quint8(bytes.at(i)));
        const char16_t high = i + 1 < bytes.size() ? char16_t(quint8(bytes.at(i + 1))) : 0;
        text += QChar(char16_t(low | (high << 8)));
    }
    return text;
}
