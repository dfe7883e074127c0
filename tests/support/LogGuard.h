#pragma once

#include <QObject>
#include <QPair>
#include <QStringList>

class DiagnosticLog;

// Watches a diagnostic log during a test and fails the running test by itself: at
// once for an ERROR entry that the test did not announce with expectError(), and
// when it goes out of scope for an announced ERROR entry that never came. Every
// fixture that makes a diagnostic log installs one; entries stay readable.
class LogGuard : public QObject
{
    Q_OBJECT

public:
    explicit LogGuard(DiagnosticLog& log);
    ~LogGuard() override;

    // An ERROR entry starting with this text is expected (once per call).
    void expectError(const QString& prefix);

    bool clean() const { return m_unexpected.isEmpty() && m_expected.isEmpty(); }
    // What made clean() false, for a failure message.
    QByteArray report() const;

    QList<QPair<QString, QString>> entries() const { return m_entries; }
    QStringList messages(const QString& level) const;

private:
    void onEntry(const QString& level, const QString& message);

    QStringList m_expected;
    QStringList m_unexpected;
    QList<QPair<QString, QString>> m_entries;
};
