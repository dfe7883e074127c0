#include "shell/SingleInstance.h"
#include "store/AppIdentity.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts Pelagrin with the given home (offscreen); the caller ends it.
static void startPelagrin(QProcess& process, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PELAGRIN_EXECUTABLE), {});
}

static QString lockFileOf(const QString& home)
{
    return home + QStringLiteral("/.local/share/") + AppIdentity::organizationName() +
           QLatin1Char('/') + AppIdentity::applicationName() +
           QStringLiteral("/QML/OfflineStorage/Pelagrin.lock");
}

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppIdentity::apply(); }

    void theSecondHolderIsRefusedUntilTheFirstLetsGo()
    {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleInstance>(dir.filePath("data/storage"));
        QVERIFY(first->acquire());
        QVERIFY(QFileInfo::exists(first->lockFilePath()));

        SingleInstance second(dir.filePath("data/storage"));
        QVERIFY(!second.acquire());
        QCOMPARE(second.error(), SingleInstance::alreadyRunningMessage());

        first.reset();
        QVERIFY(second.acquire());
    }

    // A second start of the program tells the user and ends; the first one keeps
    // running. A lock left by a program that was killed does not keep Pelagrin from
    // starting again.
    void aSecondStartEndsAndAKilledOneLeavesNoLock()
    {
        QTemporaryDir home;
        QProcess first;
        startPelagrin(first, home.path());
        QVERIFY(first.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFileOf(home.path())), 20000);

        QProcess second;
        second.setProcessChannelMode(QProcess::SeparateChannels);
        startPelagrin(second, home.path());
        QVERIFY(second.waitForStarted(10000));
        QByteArray told;
        QTRY_VERIFY_WITH_TIMEOUT(
            (told += second.readAllStandardError())
                    .contains(SingleInstance::alreadyRunningMessage().toUtf8()) ||
                second.state() == QProcess::NotRunning,
            20000);
        QVERIFY2(told.contains(SingleInstance::alreadyRunningMessage().toUtf8()), told.constData());
        // The second shows its message window until the user closes it.
        second.kill();
        second.waitForFinished(10000);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill(); // as a crash or a power cut would
        QVERIFY(first.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(lockFileOf(home.path())));

        QProcess third;
        third.setProcessChannelMode(QProcess::SeparateChannels);
        startPelagrin(third, home.path());
        QVERIFY(third.waitForStarted(10000));
        QTest::qWait(3000);
        const QByteArray errors = third.readAllStandardError();
        QVERIFY2(third.state() == QProcess::Running, errors.constData());
        QVERIFY2(!errors.contains(SingleInstance::alreadyRunningMessage().toUtf8()),
                 errors.constData());
        third.kill();
        third.waitForFinished(10000);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
