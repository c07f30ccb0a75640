// What the HL600 programming window builds on (offscreen): the check of the output range before
// "Send" (unit conversion, limits, span) and the additional-status panel fed by the instrument's
// status holder.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

#include "hart/base_status_and_error_holder.h"
#include "window_test_support.h"
#include "windows/hl600_additional_status_panel.h"
#include "windows/hl600_output_range_check.h"

namespace {
const std::string kOutOfRange = "The entered output current values are wrong, outside of the possible measuring range!";
std::string TooSmall(const char* share) {
  return std::string("The entered output current values are wrong, the span value is too small!\r\nThe possible minimum span "
                     "value of full scale is ") +
         share + " %.";
}
std::string Close(const char* share) {
  return std::string("Attention to the specified output current values is close to the minimum possible span value!\r\nThe "
                     "possible minimum span value of full scale is ") +
         share + " %.";
}
}  // namespace

class HL600ProgrammingPiecesTest : public QObject {
  Q_OBJECT
  TestFolders folders;

private slots:
  void PressureUnitsConvertToMbar() {
    const struct {
      int code;
      double mbarPerUnit;
    } units[] = {{1, 68.9475728001037}, {2, 0.0980665}, {3, 29.89066900004261}, {4, 0.980665}, {5, 98.0665}, {0, 1}, {8, 1}, {-1, 1}};
    for (const auto& u : units) QVERIFY(std::fabs(HL600PressureToMbar(2.5, u.code) - 2.5 * u.mbarPerUnit) < 1e-9);
  }

  // Sensor limits 0..1000 mbar, smallest span 10 % of full scale, warning below 20 %.
  void TheOutputRangeIsCheckedBeforeSend() {
    const struct {
      const char* name;
      double v4, v20;
      int unit;
      THL600RangeVerdict verdict;
      std::string message;
    } cases[] = {
        {"full scale", 0, 1000, 0, hrv_Ok, ""},
        {"inside", 200, 800, 0, hrv_Ok, ""},
        {"inverted output", 800, 200, 0, hrv_Ok, ""},
        {"4 mA below the lower limit", -10, 500, 0, hrv_OutOfRange, kOutOfRange},
        {"20 mA above the upper limit", 100, 1200, 0, hrv_OutOfRange, kOutOfRange},
        // Both of these passed the older test, which only asked that the range touch the limits.
        {"wider than the sensor on both sides", -100, 2000, 0, hrv_OutOfRange, kOutOfRange},
        {"20 mA beyond the upper limit, 4 mA inside", 500, 1500, 0, hrv_OutOfRange, kOutOfRange},
        {"inverted, 4 mA beyond the upper limit", 1500, 500, 0, hrv_OutOfRange, kOutOfRange},
        {"span too small", 100, 150, 0, hrv_SpanTooSmall, TooSmall("0.10")},
        {"span exactly the minimum", 100, 200, 0, hrv_SpanCloseToMinimum, Close("0.10")},
        {"span close to the minimum", 100, 250, 0, hrv_SpanCloseToMinimum, Close("0.10")},
        {"span exactly the warning share", 100, 300, 0, hrv_Ok, ""},
        {"psi inside", 0, 10, 1, hrv_Ok, ""},
        {"psi beyond the upper limit", 0, 20, 1, hrv_OutOfRange, kOutOfRange},
        {"mH2O span too small", 0, 1, 5, hrv_SpanTooSmall, TooSmall("0.10")},
        {"mmH2O inside", 0, 10000, 2, hrv_Ok, ""},
    };
    for (const auto& c : cases) {
      const THL600RangeCheck check = CheckHL600OutputRange({c.v4, c.v20, c.unit, 0, 1000, 0.1, 0.2});
      QVERIFY2(check.Verdict == c.verdict, c.name);
      QVERIFY2(check.Message == c.message, c.name);
      QVERIFY2(check.StopsSend() == (c.verdict == hrv_OutOfRange || c.verdict == hrv_SpanTooSmall), c.name);
    }
  }

  // The panel refills at the end of each update of the holder: bits of bytes 0 and 1 as the
  // sixteen items, bytes 2 and 3 as the error codes; a holder that goes empties it.
  void TheStatusPanelShowsTheHoldersBits() {
    auto holder = std::make_unique<TAdditionalTransmitterStatusAndErrorHL600>();
    HL600AdditionalStatusPanel panel;
    QCOMPARE(panel.title(), QString("Transmitter additional status"));
    QCOMPARE(panel.Items()->count(), 16);
    QCOMPARE(panel.Items()->item(0)->text(), QString("All Factory data wrong (ErrorF0F1Fail)"));
    QCOMPARE(panel.Items()->item(7)->text(), QString("Memory Error"));
    QCOMPARE(panel.Items()->item(15)->text(), QString("U0 recovered from U0 (ErrorU1toU0)"));
    panel.SetHolder(holder.get());
    auto checked = [&] {
      QList<int> on;
      for (int i = 0; i < panel.Items()->count(); ++i)
        if (panel.Items()->item(i)->checkState() == Qt::Checked) on << i;
      return on;
    };
    QCOMPARE(checked(), QList<int>{});

    holder->BeginUpdate();
    holder->SetValueAndIncUsedByteNum(0, 0x81);  // bits 0 and 7
    holder->SetValueAndIncUsedByteNum(1, 0x42);  // bits 1 and 6 -> items 9 and 14
    holder->SetValueAndIncUsedByteNum(2, 0x01);
    holder->SetValueAndIncUsedByteNum(3, 0x02);
    QCOMPARE(checked(), QList<int>{});  // not before the update ends
    holder->EndUpdate();
    QCOMPARE(checked(), (QList<int>{0, 7, 9, 14}));
    QCOMPARE(panel.ErrorCodes()->text(), QString("258"));

    holder->SetValue(0, 0x00);
    QCOMPARE(checked(), (QList<int>{9, 14}));

    QSignalSpy refresh(&panel, &HL600AdditionalStatusPanel::RefreshRequested);
    panel.RefreshButton()->click();
    QCOMPARE(refresh.count(), 1);

    holder.reset();
    QCOMPARE(checked(), QList<int>{});
    QCOMPARE(panel.ErrorCodes()->text(), QString("0"));

    // A holder of another layout is not read as the HL600's.
    TAdditionalDevStatusAndErrorHV7 other;
    other.SetValue(0, 0xFF);
    panel.SetHolder(&other);
    QCOMPARE(checked(), QList<int>{});
  }
};

QTEST_MAIN(HL600ProgrammingPiecesTest)
#include "hl600_programming_pieces_test.moc"
