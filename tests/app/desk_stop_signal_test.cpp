// hartdesk as a child process (offscreen) polling and recording the demo line, ended by the
// signals a desktop session, systemd or a terminal send (SIGTERM, SIGINT, SIGHUP): the program
// quits as File > Exit does, within two seconds and with status 0; its record files end with a
// whole record, its settings file is written and its single-instance lock is released.
#include "app_test_support.h"
#include "e2e/child_process.h"

#include "core/atomic_file.h"
#include "core/ini_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <csignal>

class DeskStopSignalTest : public QObject {
  Q_OBJECT

  // The record files in `folder` and their lines (each ended by CR LF).
  static std::map<QString, QStringList> Records(const QString& folder) {
    std::map<QString, QStringList> files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files)) {
      std::string text;
      ReadWholeFile(QDir(folder).filePath(name).toStdString(), text);
      files[name] = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    }
    return files;
  }

private slots:
  void aStopSignalQuitsCleanlyWhilePollingAndRecording_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("recording");  // the others only once the program runs
    QTest::newRow("SIGTERM while polling and recording") << int(SIGTERM) << true;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
  }
  void aStopSignalQuitsCleanlyWhilePollingAndRecording() {
    QFETCH(int, signal);
    QFETCH(bool, recording);
    QTemporaryDir config, runtime, records;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // A short scan of the first three instruments of the demo line.
    IniFile start(config.filePath(QStringLiteral("hartdesk/hartdesk.ini")).toStdString());
    start.WriteInteger("DefaultNetworkSettings", "CycleTime", 300);
    start.WriteBool("DefaultNetworkSettings", "SpecialDetectMode", true);
    start.WriteInteger("DefaultNetworkSettings", "SearchStartAddress", 0);
    start.WriteInteger("DefaultNetworkSettings", "SearchEndAddress", 2);
    start.WriteInteger("DefaultNetworkSettings", "MaxRetryCount", 0);
    QDir().mkpath(config.filePath(QStringLiteral("hartdesk")));
    QVERIFY(start.Save());

    std::vector<std::string> args{HARTDESK_PATH};
    if (recording) args.insert(args.end(), {"--demo", "--record", records.path().toStdString()});
    ChildProcess desk(args);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("hartdesk.socket"))), 20000);
    // Recording runs: every instrument's file holds its header and a few records.
    if (recording) {
      QTRY_VERIFY_WITH_TIMEOUT(
          [&] {
            const auto files = Records(records.path());
            if (files.size() < 3) return false;
            for (const auto& [name, lines] : files)
              if (lines.size() < 4) return false;
            return true;
          }(),
          60000);
    }
    QVERIFY(QFile::exists(runtime.filePath(QStringLiteral("hartdesk.lock"))));

    QElapsedTimer clock;
    clock.start();
    desk.Signal(signal);
    const int status = desk.WaitFor(5000);
    const qint64 tookMs = clock.elapsed();
    QCOMPARE(status, 0);
    QVERIFY2(tookMs < 2000, qPrintable(QStringLiteral("%1 ms").arg(tookMs)));

    // Each record file: the header, then whole records of as many fields, ended by CR LF.
    QCOMPARE(int(Records(records.path()).size()), recording ? 3 : 0);
    for (const auto& [name, lines] : Records(records.path())) {
      QVERIFY2(lines.size() >= 4, qPrintable(name));
      QVERIFY2(lines.last().isEmpty(), qPrintable(name + ": the last record has no line end"));
      QVERIFY(lines.first().startsWith(QStringLiteral("Time stamp [")));
      const int fields = lines.first().count(';');
      for (int i = 1; i + 1 < lines.size(); ++i) QCOMPARE(lines[i].count(';'), fields);
    }
    // The settings were written at the end (the window's place with them), the lock let go.
    IniFile written(config.filePath(QStringLiteral("hartdesk/hartdesk.ini")).toStdString());
    QVERIFY(written.Load());
    QVERIFY(written.ValueExists("MainForm", "Window_Geometry"));
    QVERIFY(written.ValueExists("MainForm", "Program_Version"));
    QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("hartdesk.lock"))));
    QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("hartdesk.socket"))));
  }
};

DESK_TEST_MAIN(DeskStopSignalTest)
#include "desk_stop_signal_test.moc"
