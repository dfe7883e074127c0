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

    // A failure because another connection held the database for longer than the wait:
    // the same work may succeed a moment later.
    static StoreResult busy(const QString& error)
    {
        StoreResult result = failure(error);
        result.m_busy = true;
        return result;
    }

    bool ok() const { return !m_failed; }
    bool isBusy() const { return m_busy; }
    // The error text; empty on success.
    const QString& error() const { return m_error; }

private:
    bool m_failed = false;
    bool m_busy = false;
    QString m_error;
};
