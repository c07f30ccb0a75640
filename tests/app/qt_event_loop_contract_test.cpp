// The EventLoop contract run against the Qt form of the seam, on a running Qt loop.
#include "app/qt_event_loop.h"
#include "core/event_loop_contract.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

struct QtLoopDriver {
  using Loop = QtEventLoop;
  static void Pass(Loop&, std::int64_t ms) {
    QEventLoop wait;
    QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec();
  }
  static void SetWritable(Loop&, ContractPipe& pipe, bool room) { pipe.SetWritable(room); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, EventLoopContract, QtLoopDriver);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
