#pragma once

#include <QString>

// The outcome of a store operation: success, or a failure with its error text.
// Every operation of the store reports this way; a caller either passes the error
// on, logs it, or says why it may be ignored.
class StoreResult
{
public:
    // Success.
    StoreResult() = default;
    static StoreResult failure(const QString& error)
    {
        StoreResult result;
        result.m_failed = true;
        result.m_error = error.isEmpty() ? QStringLiteral("unknown error") : error;
        return result;
    }

    bool ok() const { return !m_failed; }
    // The error text; empty on success.
    const QString& error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};
