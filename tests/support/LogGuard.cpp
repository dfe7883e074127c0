/*
 * Records every diagnostic log entry and checks ERROR entries against the prefixes announced with
 * expectError. Each announcement is used up by one matching entry. Any other ERROR fails the
 * running test at once, and announcements still left fail it when the guard is destroyed. report
 * puts both kinds of mismatch into one message.
 */
#include "LogGuard.h"

#include "store/DiagnosticLog.h"

#include <QTest>

LogGuard::LogGuard(DiagnosticLog& log)
{
    connect(&log, &DiagnosticLog::entryLogged, this, &LogGuard::onEntry);
}

LogGuard::~LogGuard()
{
    if (!m_expected.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("expected ERROR entries never came: ") +
                                m_expected.join(QStringLiteral(" | "))),
                     __FILE__, __LINE__);
    }
}

void LogGuard::expectError(const QString& prefix)
{
    m_expected << prefix;
}

void LogGuard::onEntry(const QString& level, const QString& message)
{
    m_entries.append({level, message});
    if (level != QLatin1String("ERROR")) {
        return;
    }
    // The first announced prefix that matches is removed, so two calls with the same prefix allow
    // two such entries.
    for (qsizetype i = 0; i < m_expected.size(); ++i) {
        if (message.startsWith(m_expected.at(i))) {
            m_expected.removeAt(i);
            return;
        }
    }
    m_unexpected << message;
    QTest::qFail(qPrintable(QStringLiteral("unexpected ERROR entry: ") + message), __FILE__,
                 __LINE__);
}

QStringList LogGuard::messages(const QString& level) const
{
    QStringList result;
    for (const auto& entry : m_entries) {
        if (entry.first == level) {
            result << entry.second;
        }
    }
    return result;
}

QByteArray LogGuard::report() const
{
    QString text;
    if (!m_unexpected.isEmpty()) {
        text +=
            QStringLiteral("unexpected ERROR entries: ") + m_unexpected.join(QStringLiteral(" | "));
    }
    if (!m_expected.isEmpty()) {
        text += QStringLiteral(" missing ERROR entries: ") + m_expected.join(QStringLiteral(" | "));
    }
    return text.toUtf8();
}
