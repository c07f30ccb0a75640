// One copy per user: the second start brings the first forward and ends; the channel accepts
// only its fixed message.
#include "app_test_support.h"

#include "app/single_instance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

class SingleInstanceTest : public QObject {
  Q_OBJECT

private slots:
  // Both instances use the same folder, so the second finds the channel already taken. Its
  // SendComeForward must reach the first, whose ComeForward signal the spy waits up to 5 s for.
  void TheSecondCopyBringsTheFirstForward() {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QVERIFY(first.TryBecomePrimary());
    SingleInstance second(folder.path());
    QVERIFY(!second.TryBecomePrimary());
    QSignalSpy forward(&first, &SingleInstance::ComeForward);
    QVERIFY(second.SendComeForward());
    QVERIFY(forward.wait(5000));
  }

  // Three messages are tried: an unrelated line, the accepted message followed by extra bytes, and
  // 4096 bytes of filler. None may raise ComeForward, so a message that merely starts with the
  // accepted text is not enough.
  void AnyOtherMessageIsIgnored() {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QVERIFY(first.TryBecomePrimary());
    QSignalSpy forward(&first, &SingleInstance::ComeForward);
    for (const QByteArray& message : {QByteArray("quit\n"), QByteArray(SingleInstance::kComeForwardMessage) + "and more",
                                      QByteArray(4096, 'x')}) {
      QLocalSocket socket;
      socket.connectToServer(first.SocketPath());
      QVERIFY(socket.waitForConnected(2000));
      socket.write(message);
      socket.waitForBytesWritten(2000);
      // The server drops the link on a wrong message; wait for that instead of for time.
      QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QLocalSocket::UnconnectedState || !forward.isEmpty(), 5000);
    }
    QCOMPARE(forward.count(), 0);
  }

  // Runs the real program twice, each with its own config and runtime folders and Qt's offscreen
  // platform. It thus needs no display and meets no copy already running for the user.
  void ASecondProgramStartEndsAtOnce() {
    QTemporaryDir config, runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(HARTDESK_PATH), {});
    QVERIFY(first.waitForStarted());
    // The first copy listens once its socket exists.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("hartdesk.socket"))), 20000);
    // The second start must end on its own within 20 s with exit code 0 and print "brought to the
    // front", while the first copy keeps running.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(HARTDESK_PATH), {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().contains("brought to the front"));
    QCOMPARE(first.state(), QProcess::Running);
    // The test waits for the first copy to end, so it is gone before its temporary folders are
    // removed.
    first.terminate();
    QVERIFY(first.waitForFinished(20000));
  }
};

DESK_TEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
