#pragma once

#include <QByteArray>

// The error every failing database operation throws. Its message reads
// "<code name>[<code>]: <text>"; code 1000 marks errors found by the wrapper.
class SQLite3Exception
{
public:
    static constexpr int WrapperError = 1000;

    SQLite3Exception(int code, const char* message);
    virtual ~SQLite3Exception() = default;

    int errorCode() const { return m_nCode; }
    const char* errorMessage() const { return m_message.constData(); }

    static const char* CodeName(int code);

private:
    int m_nCode;
    QByteArray m_message;
};
