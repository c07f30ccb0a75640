/*
 * Registers one factory per status-window class under the status kind; each builds the form for
 * the descriptor's node and device, runs AfterCreate and wraps the form in a TStatusDevWindow
 * handle. The handle forwards the form's refresh and closed events to its own callbacks and passes
 * holder or word updates only to the form kinds that take them. StatusWindowOf recovers the form
 * from such a handle.
 */
#include "windows/status_windows.h"

#include <QApplication>
#include <QPointer>

#include "devices/dev_hart_generic.h"
#include "windows/h7_gen_astatus_forms.h"
#include "windows/qor_gen_status_and_error_forms.h"

namespace {

// The descriptor's handle on a status window; the widget goes with it.
class TStatusDevWindow : public TDevWindow {
public:
  explicit TStatusDevWindow(TGenDeviceStatusANDErrorForm* window) : FWindow(window) {
    // The form's events reach whatever callbacks the handle holds at that moment, so those may be
    // set after construction.
    FWindow->FOnRefreshEvent = [this](TGenDeviceStatusANDErrorForm&, int, int) {
      if (OnRefreshRequest) OnRefreshRequest();
    };
    FWindow->FOnClosedEvent = [this] {
      if (OnClosed) OnClosed();
    };
  }
  // The handle owns the form; the QPointer turns null if the form was deleted elsewhere, and
  // deleting null does nothing.
  ~TStatusDevWindow() override { delete FWindow; }

  void ShowWindow() override {
    if (!FWindow->isVisible()) {
      // Size and position are set only when the window is not visible, so a visible window the
      // user moved keeps its place when shown again.
      FWindow->adjustSize();
      // Opens centred over the program's main window.
      if (QWidget* main = QApplication::activeWindow(); main && main != FWindow)
        FWindow->move(main->frameGeometry().center() - FWindow->rect().center());
    }
    if (FWindow->isMinimized() || !FWindow->isVisible()) FWindow->showNormal();
    FWindow->raise();
  }
  void HideWindow() override { FWindow->hide(); }
  bool IsWindowVisible() const override { return FWindow && FWindow->isVisible(); }
  void SetAutoRefreshEnabled(bool on) override { FWindow->SetRefreshEnabled(on); }
  void SetFirstRefreshDisabled(bool on) override { FWindow->SetFirstRefreshDisabled(on); }
  void ShowStatusHolder(const TBaseStatusAndErrorHolder& holder) override {
    // Only HART 7 additional-status forms take a holder, as only maker forms take a status word
    // below; any other form ignores the call.
    if (auto* h7 = qobject_cast<TH7GenAStatusForm*>(FWindow.data()))
      // The frame only listens to the holder; it never changes it.
      h7->SetAdditionalStatusHolder(const_cast<TBaseStatusAndErrorHolder*>(&holder));
  }
  void ShowMakerStatus(std::uint32_t status) override {
    if (auto* maker = qobject_cast<TQorGenDeviceStatusANDErrorForm*>(FWindow.data()))
      maker->SetDeviceErrorAndStatus(status);
  }
  TGenDeviceStatusANDErrorForm* Window() const { return FWindow; }

private:
  QPointer<TGenDeviceStatusANDErrorForm> FWindow;
};

template <class T>
void RegisterOne(const char* windowClass) {
  TDevWindowFactories::Register(dwk_Status, windowClass, [](TDev_HartGeneric& descriptor, const TDevWindowPlace&) {
    auto* window = new T(&descriptor, descriptor.GetMyNodeID(), descriptor.GetMyDevID());
    // AfterCreate runs before the handle installs its event callbacks.
    window->AfterCreate();
    return std::make_unique<TStatusDevWindow>(window);
  });
}

}  // namespace

void RegisterStatusWindows() {
  RegisterOne<TQorGenDeviceStatusANDErrorForm>("TQorGenDeviceStatusANDErrorForm");
  RegisterOne<TQorUE500DeviceStatusANDErrorForm>("TQorUE500DeviceStatusANDErrorForm");
  RegisterOne<TQorUP500DeviceStatusANDErrorForm>("TQorUP500DeviceStatusANDErrorForm");
  RegisterOne<TQorHL600DeviceStatusANDErrorForm>("TQorHL600DeviceStatusANDErrorForm");
  RegisterOne<TQorK210DeviceStatusANDErrorForm>("TQorK210DeviceStatusANDErrorForm");
  RegisterOne<TH7GenAStatusForm>("TH7GenAStatusForm");
}

TGenDeviceStatusANDErrorForm* StatusWindowOf(TDevWindow* window) {
  auto* handle = dynamic_cast<TStatusDevWindow*>(window);
  return handle ? handle->Window() : nullptr;
}
