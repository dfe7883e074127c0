#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// The SYNOPSIS lines of a program's manual page, made by help2man from its --help as the
// package makes it and read back by man, one line per entry with its spaces simplified.
// Empty, with a reason in error, when help2man or man is missing or fails.
inline QStringList manualPageSynopsis(const QString& executable, const QString& name,
                                      QString* error)
{
    const QString help2man = QStandardPaths::findExecutable("help2man");
    const QString man = QStandardPaths::findExecutable("man");
    if (help2man.isEmpty() || man.isEmpty()) {
        *error = QStringLiteral("help2man and man make and read the page");
        return {};
    }
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.1"));
    QProcess maker;
    maker.start(help2man, {"--no-info", "--no-discard-stderr", "--version-string=3.0.0",
                           "--name=" + name, "--section=1", "--output=" + page, executable});
    if (!maker.waitForFinished(60000) || maker.exitCode() != 0) {
        *error =
            QStringLiteral("help2man failed: ") + QString::fromUtf8(maker.readAllStandardError());
        return {};
    }
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("250"));
    reader.setProcessEnvironment(environment);
    reader.start(man, {"-P", "cat", "-l", page});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        *error = QStringLiteral("man failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    // Bold and underlined letters come as overstrikes: their plain text is kept.
    const QString text = QString::fromUtf8(reader.readAllStandardOutput())
                             .remove(QRegularExpression(QStringLiteral(".\\x08")));
    const QString section =
        text.section(QStringLiteral("SYNOPSIS"), 1).section(QStringLiteral("DESCRIPTION"), 0, 0);
    QStringList synopsis;
    for (const QString& line : section.split('\n', Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty()) {
            synopsis << line.simplified();
        }
    }
    return synopsis;
}
