// The device status windows: the maker's window and the HART 7 additional-status window on the
// demo line (offscreen, virtual time), opened through the descriptor as the device list opens
// them. A bit the simulator sets shows after "Refresh" and goes with the next one; refresh is
// disabled while the network is busy; the sections roll in and out with "Collapse all".
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "demo_network.h"
#include "sim/sim_maker_instrument.h"
#include "windows/h7_gen_astatus_forms.h"
#include "windows/qor_gen_status_and_error_forms.h"
#include "windows/roll_out_panel.h"
#include "windows/status_windows.h"

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xFF, 0x00);

// Reads the check state of one row; the row must exist in the list.
bool Checked(QListWidget* list, int item) { return list->item(item)->checkState() == Qt::Checked; }

}  // namespace

// Each test gets a fresh demo network from init, with one more HART 7 instrument added and the
// line scanned, and drops it again in cleanup.
class StatusWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<DemoNetwork> demo;
  SimInstrument* h7 = nullptr;  // a HART 7 instrument of another maker, added to the demo line

  // Opens the window the way the device list does: the slot is asked to show it, a refusal yields
  // null, and otherwise the slot's window is cast to the common status form.
  TGenDeviceStatusANDErrorForm* Open(int index) {
    TDev_HartGeneric* slot = demo->net->GetDevice_(index);
    if (!slot->ShowDevStatusWin(true)) return nullptr;
    return StatusWindowOf(slot->GetStatusWindow());
  }
  // Maps a network device index to the simulated instrument that answers for it, by the device ID
  // the network read during the scan, so a test can set bits on exactly that instrument.
  SimInstrument* Sim(int index) const {
    return demo->line->ByDeviceID(demo->net->GetDevice(index)->GetDeviceIDData().DevID);
  }
  // Presses Refresh and waits until the status read has ended.
  bool Refresh(TGenDeviceStatusANDErrorForm* window, SimInstrument* sim) {
    // The count is taken before the click so the wait ends only after at least one new request
    // reached the instrument, not on the idle network seen before the read starts.
    const int before = sim->RequestCount();
    // A disabled button is not clicked; the caller gets false instead of a wait that could never
    // end.
    if (!window->RefreshButton()->isEnabled()) return false;
    window->RefreshButton()->click();
    return demo->Drive([&] { return sim->RequestCount() > before && demo->net->IsSystemIdle(); });
  }

private slots:
  // SupportEveryInstrument is set before scanning so every instrument on the line gets its window
  // kind; the scan must succeed before any test runs.
  void init() {
    demo = std::make_unique<DemoNetwork>();
    demo->BeforeScan = DemoNetwork::SupportEveryInstrument;
    SimIdentity id;
    id.ManufacturerID = 38;
    id.DeviceType = 0x2607;
    id.HartRevision = 7;
    id.PollingAddress = 6;
    id.DeviceID = 0x26B108;
    // The line owns the added instrument; h7 keeps only its address for the tests to set bits on.
    h7 = &demo->line->Add(std::make_unique<SimInstrument>(id));
    QVERIFY(demo->Scan(7));
  }
  // Dropping the network between tests keeps one test's windows and simulator state out of the
  // next.
  void cleanup() { demo.reset(); }

  void MakerWindowShowsABitTheSimulatorSetsAndClearsItOnRefresh() {
    // Find returns the index of a device whose status window is of the named class, or a negative
    // value when none is.
    const int index = demo->Find(dwk_Status, "TQorUE500DeviceStatusANDErrorForm");
    QVERIFY(index >= 0);
    auto* sim = static_cast<SimMakerInstrument*>(Sim(index));
    // Taken before opening, so the comparison below proves that opening the window reads nothing
    // by itself.
    const int requests = sim->RequestCount();
    auto* window = qobject_cast<TQorGenDeviceStatusANDErrorForm*>(Open(index));
    QVERIFY(window && window->isVisible());
    QVERIFY(window->windowTitle().startsWith("Device Status... ( Node [01] - [97.03.0a1b01] )"));
    // The predicate never holds, so this only lets 500 of virtual time pass, long enough for any
    // delayed read to show up in the count.
    demo->Drive([] { return false; }, 500);
    QCOMPARE(sim->RequestCount(), requests);  // the first show reads nothing
    QCOMPARE(window->ErrorList()->item(0)->text(), QString("No Echo"));
    QVERIFY(!window->StatusRollOut()->IsCollapsed());
    QVERIFY(window->ErrorRollOut()->IsCollapsed());

    // Setting bit 0 of the error word must check and colour row 0 only; the error section is
    // rolled in, so its caption button takes the red instead.
    sim->ErrorWord = 1;
    QVERIFY(Refresh(window, sim));
    QVERIFY(Checked(window->ErrorList(), 0));
    QCOMPARE(window->ErrorList()->item(0)->background().color(), kRed);
    QCOMPARE(window->ErrorRollOut()->ButtonColor(), kRed);  // rolled in: its button tells
    QVERIFY(!Checked(window->ErrorList(), 1));

    // With the bit gone, the row loses its brush entirely and the button's colour becomes invalid,
    // its normal face.
    sim->ErrorWord = 0;
    QVERIFY(Refresh(window, sim));
    QVERIFY(!Checked(window->ErrorList(), 0));
    QCOMPARE(window->ErrorList()->item(0)->background().style(), Qt::NoBrush);
    QVERIFY(!window->ErrorRollOut()->ButtonColor().isValid());
  }

  void RefreshIsDisabledWhileTheNetworkIsBusy() {
    const int index = demo->Find(dwk_Status, "TQorK210DeviceStatusANDErrorForm");
    QVERIFY(index >= 0);
    TGenDeviceStatusANDErrorForm* window = Open(index);
    QVERIFY(window && window->RefreshButton()->isEnabled());
    // Showing the measuring windows starts polling, which counts as a busy network; the refresh
    // button must turn off while it runs.
    demo->net->ShowDeviceMeroAblak(index, {});
    QVERIFY(demo->net->DevicesPollingOn_ATMeasWindowMode());
    QVERIFY(demo->Drive([&] { return !window->RefreshButton()->isEnabled(); }));
    QVERIFY(!window->RefreshEnabled());
    int asked = 0;
    // The hook counts refresh requests that get through; RequestRefresh must not call it while
    // polling.
    window->FOnRefreshEvent = [&](TGenDeviceStatusANDErrorForm&, int, int) { ++asked; };
    window->RequestRefresh();
    QCOMPARE(asked, 0);  // dropped while the line is busy
    // Stopping the polling must bring the button back.
    demo->net->DevicesPollingStop();
    QVERIFY(demo->Drive([&] { return window->RefreshButton()->isEnabled(); }));
  }

  void Hart7WindowShowsTheCommand48BytesAndBits() {
    const int index = demo->Find(dwk_Status, "TH7GenAStatusForm");
    QVERIFY(index >= 0);
    QCOMPARE(Sim(index), h7);
    auto* window = qobject_cast<TH7GenAStatusForm*>(Open(index));
    QVERIFY(window);
    TH7DevAStatusErrorFrame* frame = window->Frame();
    // Byte 8 shows "-" because nothing has been read yet.
    QCOMPARE(frame->RollOuts().size(), std::size_t(25));
    QCOMPARE(frame->ValueLabelOfByte(8)->text(), QString("-"));

    // 10 shows as the hex text "0A" in byte 0; 0x09 has bits 0 and 3 set, so rows 0 and 3 of byte
    // 6's list are checked and row 1 is not.
    h7->DeviceSpecificStatus[0] = 10;
    h7->ExtendedStatus = 0x09;  // maintenance required, failure
    QVERIFY(Refresh(window, h7));
    QCOMPARE(frame->ValueLabelOfByte(0)->text(), QString("0A"));
    QVERIFY(frame->ValueLabelOfByte(0)->isEnabled());
    QCOMPARE(frame->ValueLabelOfByte(6)->text(), QString("09"));
    QListWidget* extended = frame->BitListOfByte(6);
    QCOMPARE(extended->item(0)->text(), QString("Maintenance Required"));
    QVERIFY(Checked(extended, 0) && Checked(extended, 3) && !Checked(extended, 1));
    // Byte 8 was carried by the answer, so it now reads "00" rather than "-".
    QCOMPARE(frame->ValueLabelOfByte(8)->text(), QString("00"));
    // Bytes the answer did not carry stay "-"; sections without bits of their own cannot open.
    QCOMPARE(frame->ValueLabelOfByte(20)->text(), QString("-"));
    QVERIFY(!frame->ValueLabelOfByte(20)->isEnabled());
    QVERIFY(!frame->RollOutOfByte(7)->IsOpenable());
    QVERIFY(frame->RollOutOfByte(6)->IsOpenable());

    // Clearing the extended status must uncheck the same list that was fetched earlier, so the
    // frame reuses its widgets across refreshes.
    h7->ExtendedStatus = 0;
    QVERIFY(Refresh(window, h7));
    QCOMPARE(frame->ValueLabelOfByte(6)->text(), QString("00"));
    QVERIFY(!Checked(extended, 0) && !Checked(extended, 3));
  }

  // The maker's window alone, fed by hand.
  void MakerWindowBitsColoursAndCollapseAll() {
    // Built with no parent or network; the two numbers appear in the title as the node and the
    // second bracket.
    TQorGenDeviceStatusANDErrorForm window(nullptr, 1, 2);
    window.AfterCreate();
    QCOMPARE(window.windowTitle(), QString("Device Status... ( Node [01] [2] )"));
    // The low half is the error word and the high half the status word: 1 sets error row 0 (red),
    // and 16 << 16 sets status bit 4, row 4 (green).
    window.SetDeviceErrorAndStatus(1u | (16u << 16));
    QCOMPARE(window.ErrorList()->item(0)->text(), QString("No Input signal"));
    QVERIFY(Checked(window.ErrorList(), 0));
    QCOMPARE(window.ErrorList()->item(0)->background().color(), kRed);
    QCOMPARE(window.StatusList()->item(4)->text(), QString("Remote Prog."));
    QVERIFY(Checked(window.StatusList(), 4));
    QCOMPARE(window.StatusList()->item(4)->background().color(), kGreen);
    QCOMPARE(window.ErrorRollOut()->ButtonColor(), kRed);
    QVERIFY(!window.StatusRollOut()->ButtonColor().isValid());  // rolled out: the normal face
    QCOMPARE(window.ErrorList()->item(7)->text(), QString("AC COM.  Error"));
    // Feeding the same value again must not show the window again.
    const int shown = window.ShowCount();
    window.SetDeviceErrorAndStatus(1u | (16u << 16));
    QCOMPARE(window.ShowCount(), shown);

    // Checking "Collapse all" rolls both sections in; opening one unchecks the box, and rolling it
    // back in while the other is still in re-checks it.
    window.CollapseAllBox()->setChecked(true);
    QVERIFY(window.StatusRollOut()->IsCollapsed() && window.ErrorRollOut()->IsCollapsed());
    window.StatusRollOut()->CaptionButton()->click();
    QVERIFY(!window.StatusRollOut()->IsCollapsed());
    QVERIFY(!window.CollapseAllBox()->isChecked());
    QVERIFY(window.ErrorRollOut()->IsCollapsed());  // the other one stays rolled in
    window.StatusRollOut()->CaptionButton()->click();
    QVERIFY(window.CollapseAllBox()->isChecked());  // all rolled in again
  }

  // The models change only their texts and colours.
  void ModelTexts_data() {
    // Each row gives a window class, one error bit, its expected text and colour; an invalid
    // colour means the row must have no brush.
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("errorBit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("HL600 yellow") << "TQorHL600DeviceStatusANDErrorForm" << 3 << "Value out of range" << QColor(0xFF, 0xFF, 0x00);
    QTest::newRow("K210 no colour") << "TQorK210DeviceStatusANDErrorForm" << 10 << "-" << QColor();
    QTest::newRow("UP500") << "TQorUP500DeviceStatusANDErrorForm" << 13 << "Range adjustment failure" << QColor(0xFF, 0xFF, 0x00);
  }
  void ModelTexts() {
    QFETCH(QString, windowClass);
    QFETCH(int, errorBit);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const int index = demo->Find(dwk_Status, windowClass.toStdString());
    QVERIFY(index >= 0);
    auto* window = qobject_cast<TQorGenDeviceStatusANDErrorForm*>(Open(index));
    QVERIFY(window);
    // Only the one error bit is set, for example bit 3 gives 8.
    window->SetDeviceErrorAndStatus(1u << errorBit);
    QCOMPARE(window->ErrorList()->item(errorBit)->text(), text);
    QVERIFY(Checked(window->ErrorList(), errorBit));
    if (color.isValid())
      QCOMPARE(window->ErrorList()->item(errorBit)->background().color(), color);
    else
      QCOMPARE(window->ErrorList()->item(errorBit)->background().style(), Qt::NoBrush);
  }
};

int main(int argc, char** argv) {
  // A QApplication is needed because the tests build widgets; qExec runs each slot between init
  // and cleanup.
  QApplication app(argc, argv);
  StatusWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "status_windows_test.moc"
