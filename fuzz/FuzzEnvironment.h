#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QString>

class QTemporaryDir;

// What every fuzz target needs once per process, set up on first use: an application
// object (the SQL drivers and the settings store want one), a home and configuration
// folder of the process's own so that nothing touches the user's files, silenced debug
// output (the fuzzers feed millions of malformed inputs, each logged), and a scratch
// folder for the files a target writes. The scratch folder lies below
// $PELAGRIN_FUZZ_SCRATCH when that is set (fuzz/run.sh points it at a memory-backed
// folder), below the system's temporary folder otherwise, and is removed at exit.
class FuzzEnvironment
{
public:
    static FuzzEnvironment& instance();

    // The path of a file or folder in the scratch folder.
    QString path(const QString& name) const;
    // Writes bytes as the whole content of the named scratch file, making its folder
    // when missing; returns its path, or an empty path when it cannot be written.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

    static QByteArray bytesOf(const uint8_t* data, size_t size);
    // Stops the process with the fault named when a property a target checks fails, so
    // that the fuzzer keeps the input as a finding.
    static void require(bool holds, const char* fault);

private:
    FuzzEnvironment();

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<QTemporaryDir> m_home; // inside the scratch folder
};
