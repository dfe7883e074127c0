#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The Debian package as a technician gets it: made by cpack from this build folder,
// unpacked into a temporary root and run from there, from a folder outside the sources,
// with a home of its own and no library or QML paths in the environment. A program
// that still took a file from the build folder or the working directory fails here.
class TestDebianPackage : public QObject
{
    Q_OBJECT

    struct Run
    {
        int code = -1;
        QString out;
    };

    QTemporaryDir m_work;
    QString m_root; // the unpacked package: m_root + "/usr/bin/Pelagrin", ...

    // Runs PROGRAM to its end and returns its exit code and merged output.
    static Run runToEnd(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(300000)) {
            process.kill();
            process.waitForFinished();
        }
        const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return {code, QString::fromLocal8Bit(process.readAll())};
    }

    QString workPath(const QString& name) const { return m_work.filePath(name); }

    // PATH below the package's prefix.
    QString installed(const QString& path) const { return m_root + "/usr/" + path; }

    // The environment of a fresh user's shell: a home of its own, nothing that points
    // Qt, QML or the dynamic linker anywhere.
    QProcessEnvironment cleanEnvironment(const QString& home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"LD_LIBRARY_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH", "QT_PLUGIN_PATH",
              "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            environment.remove(name);
        }
        environment.insert("HOME", home);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The tile browser asks a closed port on this machine, not the national service.
        environment.insert("PELAGRIN_TILE_SERVICE", "http://127.0.0.1:9/{z}/{y}/{x}");
        return environment;
    }

    // Starts the command NAME of the package as a user would, from their home.
    void startCommand(QProcess& process, const QString& name, const QStringList& arguments,
                      const QProcessEnvironment& environment) const
    {
        const QString home = environment.value("HOME");
        QDir().mkpath(home);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(installed("bin/" + name), arguments);
    }

    QStringList commands() const
    {
        return QDir(installed("bin")).entryList(QDir::Files | QDir::System);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("dpkg-deb").isEmpty()) {
            QSKIP("dpkg-deb is not installed");
        }
        QVERIFY(m_work.isValid());
        const Run cpack = runToEnd(
            CPACK_EXECUTABLE, {"--config", CPACK_CONFIG, "-G", "DEB", "-B", workPath("package")});
        QVERIFY2(cpack.code == 0, qPrintable(cpack.out));

        const Run arch = runToEnd("dpkg", {"--print-architecture"});
        const QString deb = workPath(
            QStringLiteral("package/pelagrin_%1_%2.deb").arg(PELAGRIN_VERSION, arch.out.trimmed()));
        QVERIFY2(QFileInfo::exists(deb), qPrintable(deb + " missing after\n" + cpack.out));

        // The canonical path: the programs report where they lie with links resolved.
        QVERIFY(QDir().mkpath(workPath("root")));
        m_root = QFileInfo(workPath("root")).canonicalFilePath();
        const Run unpack = runToEnd("dpkg-deb", {"-x", deb, m_root});
        QVERIFY2(unpack.code == 0, qPrintable(unpack.out));
    }

    void everyCommandHasAManualPage()
    {
        for (const char* command :
             {"Pelagrin", "PelagrinPrep", "pelagrin-data", "tilepkg", "nmea-replay"}) {
            QVERIFY2(commands().contains(command), qPrintable(commands().join(' ')));
        }
        for (const QString& command : commands()) {
            QVERIFY2(QFileInfo::exists(installed("share/man/man1/" + command + ".1.gz")),
                     qPrintable(command));
        }
    }

    // The sample configuration lies where the README and the manual page tell a user to find
    // it, as they name it, with the files of the source tree's sample-config/ directly in it.
    void sampleConfigurationIsWhereTheDocumentsSay_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("README") << "README.md";
        QTest::newRow("manual page") << "packaging/man/Pelagrin.1";
    }

    void sampleConfigurationIsWhereTheDocumentsSay()
    {
        QFETCH(QString, document);
        QFile text(QStringLiteral(PELAGRIN_SOURCE_DIR "/") + document);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch named =
            QRegularExpression("(/usr/share/pelagrin/[^\\s)`]*sample-config/)")
                .match(QString::fromUtf8(text.readAll()));
        QVERIFY2(named.hasMatch(), qPrintable(document));
        const QDir folder(m_root + named.captured(1));
        const QStringList samples =
            QDir(QStringLiteral(PELAGRIN_SOURCE_DIR "/survey-logger/sample-config"))
                .entryList(QDir::Files);
        QVERIFY(!samples.isEmpty());
        for (const QString& sample : samples) {
            QVERIFY2(QFileInfo(folder.filePath(sample)).isFile(),
                     qPrintable(folder.filePath(sample) + " missing"));
        }
    }

    void menuEntriesStartACommandWithItsIcon_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Pelagrin") << "pelagrin.desktop";
        QTest::newRow("PelagrinPrep") << "pelagrin-prep.desktop";
    }

    void menuEntriesStartACommandWithItsIcon()
    {
        QFETCH(QString, entry);
        QSettings desktop(installed("share/applications/" + entry), QSettings::IniFormat);
        desktop.beginGroup("Desktop Entry");
        const QString command = desktop.value("Exec").toString();
        QVERIFY2(commands().contains(command), qPrintable(command));
        const QString icon = desktop.value("Icon").toString();
        QVERIFY(QFileInfo::exists(installed("share/icons/hicolor/scalable/apps/" + icon + ".svg")));
        QVERIFY(QFileInfo::exists(installed("share/icons/hicolor/48x48/apps/" + icon + ".png")));
    }

    void toolsPrintTheirHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* command : {"pelagrin-data", "tilepkg", "nmea-replay", "PelagrinPrep"}) {
            QTest::newRow(command) << command;
        }
    }

    void toolsPrintTheirHelp()
    {
        QFETCH(QString, command);
        QProcess tool;
        startCommand(tool, command, {"--help"}, cleanEnvironment(workPath("home-" + command)));
        QVERIFY(tool.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(tool.readAll());
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 qPrintable(out));
        QVERIFY2(
            out.contains(QRegularExpression("^[Uu]sage: ", QRegularExpression::MultilineOption)),
            qPrintable(out));
    }

    // Both programs draw their first frame with the widget module found beside the
    // installed executable, and the logger installs its sample configuration from its
    // own resources.
    void programsDrawTheirWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Pelagrin") << "Pelagrin";
        QTest::newRow("PelagrinPrep") << "PelagrinPrep";
    }

    void programsDrawTheirWindow()
    {
        QFETCH(QString, command);
        const QString home = workPath("home-window-" + command);
        QProcessEnvironment environment = cleanEnvironment(home);
        // Qt's scene graph reports every frame it renders.
        environment.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop=true");
        QProcess program;
        startCommand(program, command, {}, environment);
        QVERIFY(program.waitForStarted(10000));

        QString out;
        const auto readOutput = [&] {
            out += QString::fromLocal8Bit(program.readAll());
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readOutput().contains("Frame rendered") ||
                                     program.state() == QProcess::NotRunning,
                                 60000);
        program.kill();
        program.waitForFinished(10000);
        readOutput();

        QVERIFY2(out.contains("Frame rendered"), qPrintable(out));
        // Each program writes the folder it took its widget module from on a line.
        QVERIFY2(out.split('\n').contains(installed(PELAGRIN_INSTALL_PROGRAMDIR)), qPrintable(out));
        QVERIFY2(!out.contains("cannot start"), qPrintable(out));
        QVERIFY2(!out.contains(PELAGRIN_BINARY_DIR) && !out.contains(PELAGRIN_SOURCE_DIR),
                 qPrintable(out));
        if (command == "Pelagrin") {
            QVERIFY(QFileInfo::exists(home + "/Pelagrin/config/hotkeys.json"));
            QVERIFY(QFileInfo::exists(home + "/Pelagrin/sounds/hawk_call_2x.wav"));
        }
    }
};

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_DebianPackage.moc"
