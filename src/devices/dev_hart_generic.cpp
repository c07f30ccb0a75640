/*
 * Implements a generic HART instrument: it owns the protocol engine, the parameter data and up to
 * six windows, and links itself to the owning network. AfterCreate must follow construction; it
 * creates the engine that most methods dereference, registers the network link and loads the
 * parameter list. Answers accepted by the engine come back through OnChange to DeviceChanged,
 * which refreshes the windows chosen by the update options. Each window is created on its first
 * show, reused while it exists, and closes itself through its OnClosed handler.
 */
#include "devices/dev_hart_generic.h"

#include "data/parameters/parameter_list_resources.h"
#include "devices/dev_instrument.h"
#include "devices/dev_text_translator.h"
#include "devices/factory_name_and_id.h"

TDev_HartGeneric::TDev_HartGeneric(TDevCreateKey, TDevOwnerNetwork* owner, int DevID, int NodeID)
    : FOwner(owner), FMyNodeID(NodeID), FMyDevID(DevID), FDeviceParametersData(std::make_unique<TParameterHolder>()) {
  FHARTNetworkEventsLinks.OnSystemStatusChanged = [this](bool idle) { NetworkStatusChanged(idle); };
}

bool TDev_HartGeneric::AfterCreate(std::string& error) {
  // SetUpdateSettingOptions below binds the engine's OnChange, so the engine must exist before
  // that call.
  FDeviceHARTEngine = CreateHARTEngine();
  // Instruments held by descriptors show the labelled edition's names.
  FDeviceHARTEngine->GetDeviceIdentData().SetNameLookup(MakeIdentNameLookup(dnt_Labelled));
  if (FOwner) {
    FOwner->RegisterDevLink(&FHARTNetworkEventsLinks);
    FLinkRegistered = true;
  }
  // The prog option alone is enough to bind OnChange, and DeviceChanged then also refreshes the
  // status window.
  SetUpdateSettingOptions({uAutoUpdateProgWinFields, uAutoUpdateStatusWinFields});

  const std::string resName = GetParameterListResName();
  if (!resName.empty()) {
    // A negative result means the named list was not loaded; creation fails with that error text.
    if (FDeviceParametersData->LoadFromParameterList(resName) < 0) {
      error = kParametersResourceNotFound;
      return false;
    }
    // When the current language is the native one the loaded texts already fit, so the id is
    // recorded and the refresh below does nothing.
    if (const TDevTextTranslator* translator = DevTextTranslator())
      if (translator->NativeLanguageID() == translator->CurrentLanguageID())
        FLoadedLanguageID = translator->CurrentLanguageID();
    RefreshResourceStringValues();
  }
  return true;
}

TDev_HartGeneric::~TDev_HartGeneric() {
  FProgWindow.reset();
  // The trend window is detached from its notifications before destruction, as in
  // CloseDevTrendWin.
  if (FTrendWindow) FTrendWindow->DetachNotifications();
  FTrendWindow.reset();
  FMeasWindow.reset();
  FUserCalWindow.reset();
  FStatusWindow.reset();
  FMarkersWindow.reset();
  FDeviceHARTEngine.reset();
  FDeviceParametersData.reset();
  if (FLinkRegistered) FOwner->UnRegisterDevLink(&FHARTNetworkEventsLinks);
}

std::unique_ptr<THART_Generic> TDev_HartGeneric::CreateHARTEngine() { return MakeDevInstrument<THART_Generic>(); }

std::unique_ptr<TDevWindow> TDev_HartGeneric::MakeWindow(TDevWindowKind kind, const std::string& windowClass,
                                                         const TDevWindowPlace& place) {
  return TDevWindowFactories::Create(kind, windowClass, *this, place);
}

std::unique_ptr<TDevWindow> TDev_HartGeneric::CreateProgWindow() { return MakeWindow(dwk_Prog, GetProgWindowClass()); }
std::unique_ptr<TDevWindow> TDev_HartGeneric::CreateMeasWindow(const TDevWindowPlace& place) {
  return MakeWindow(dwk_Meas, GetMeasWindowClass(), place);
}
std::unique_ptr<TDevWindow> TDev_HartGeneric::CreateTrendWindow() {
  return MakeWindow(dwk_Trend, GetTrendWindowClass());
}
std::unique_ptr<TDevWindow> TDev_HartGeneric::CreateUserCalWindow() {
  return MakeWindow(dwk_UserCal, GetUserCalWindowClass());
}
std::unique_ptr<TDevWindow> TDev_HartGeneric::CreateStatusWindow() {
  if (!FDeviceHARTEngine->IsHART7Device()) return nullptr;
  return MakeWindow(dwk_Status, GetStatusWindowClass());
}

bool TDev_HartGeneric::IsDeviceHasStatusWindow() const { return FDeviceHARTEngine->IsHART7Device(); }

bool TDev_HartGeneric::IsDevicePossibleSaveANDLoadSettings() const {
  return FDeviceParametersData->Parameters().Count() > 0;
}

TDevSlotItemsHolder* TDev_HartGeneric::GetDevSlotItems() { return DevSlotItemsOf(*FDeviceHARTEngine); }

// ---- update options and the refresh after every accepted answer ----

void TDev_HartGeneric::SetUpdateSettingOptions(TUpdateOptions options) {
  FUpdateFieldsOption = options;
  // Only these four options need engine notices; a set holding just uAutoUpdateStatusWinFields
  // leaves OnChange unbound, so answers then do not refresh the status window.
  const bool bind = options.Contains(uAutoUpdateProgWinFields) || options.Contains(uAutoUpdateCalWinFields) ||
                    options.Contains(uAutoUpdateMeasWinFields) || options.Contains(uAutoUpdateTrendWinFields);
  if (bind) {
    FDeviceHARTEngine->OnChange = [this](THART_Generic&, std::uint16_t cmd) { DeviceChanged(cmd); };
    FChangeBound = true;
  } else if (FChangeBound) {
    FDeviceHARTEngine->OnChange = nullptr;
    FChangeBound = false;
  }
}

void TDev_HartGeneric::DeviceChanged(std::uint16_t Cmdcode) {
  // uAutoUpdateCalWinFields binds OnChange but has no refresh step here.
  if (FUpdateFieldsOption.Contains(uAutoUpdateStatusWinFields)) UpdateStatusWindowFields();
  if (FUpdateFieldsOption.Contains(uAutoUpdateProgWinFields)) UpdateDevProgWinFields(Cmdcode);
  if (FUpdateFieldsOption.Contains(uAutoUpdateMeasWinFields)) UpdateDevMeasWinFields(Cmdcode);
  if (FUpdateFieldsOption.Contains(uAutoUpdateTrendWinFields)) UpdateDevTrendWinFields(Cmdcode);
}

void TDev_HartGeneric::UpdateStatusWindowFields() {
  if (FStatusWindow) FStatusWindow->ShowStatusHolder(FDeviceHARTEngine->GetAdditionalTransmitterStatusAndError());
}

void TDev_HartGeneric::UpdateDevProgWinFields(std::uint16_t Cmdcode) {
  if (!FProgWindow) return;
  FProgWindow->UpdateStatusPanel(FDeviceHARTEngine->GetHARTErrorStatus());
  // The cases are HART command numbers; each updates only the field group that answer carries,
  // while the status panel above follows every answer.
  switch (Cmdcode) {
    case 12:
    case 17:
      FProgWindow->UpdateProgFields(pwf_Message);
      break;
    case 13:
    case 18:
    case 20:
    case 22:
      FProgWindow->UpdateProgFields(pwf_TagAndDate);
      break;
    case 14:
      FProgWindow->UpdateProgFields(pwf_SensorInfo);
      break;
    case 15:
      FProgWindow->UpdateProgFields(pwf_OutputAndPV);
      break;
    case 40:
      FProgWindow->UpdateProgFields(pwf_FixedCurrent);
      break;
    default:
      break;
  }
}

bool TDev_HartGeneric::RefreshesAfter(TUpdateOption option, std::uint16_t Cmdcode) const {
  // Reached through DeviceChanged the option is always present, so only commands 1, 2 and 3
  // refresh: 3 does, 13 does not. A caller without the option gets a refresh for every command.
  if (!FUpdateFieldsOption.Contains(option)) return true;
  return Cmdcode == 1 || Cmdcode == 2 || Cmdcode == 3;
}

void TDev_HartGeneric::UpdateDevMeasWinFields(std::uint16_t Cmdcode) {
  if (FMeasWindow && RefreshesAfter(uAutoUpdateMeasWinFields, Cmdcode)) FMeasWindow->RefreshValues();
}

void TDev_HartGeneric::UpdateDevTrendWinFields(std::uint16_t Cmdcode) {
  if (FTrendWindow && RefreshesAfter(uAutoUpdateTrendWinFields, Cmdcode)) FTrendWindow->RefreshValues();
}

// ---- device status ----

void TDev_HartGeneric::RefreshDeviceStatus() {
  if (FDeviceHARTEngine->IsHART7Device()) StartDeviceStatusRead();
}

void TDev_HartGeneric::StartDeviceStatusRead() {
  // Nothing is sent while the network is absent or busy; the engine prepares the batch before the
  // owner runs it for this node and device.
  if (!FOwner || !FOwner->IsSystemIdle()) return;
  FDeviceHARTEngine->PrepareGetDeviceStatusBatch();
  FOwner->RunDeviceStatusBatch(FMyNodeID, FMyDevID);
}

void TDev_HartGeneric::NetworkStatusChanged(bool idle) {
  if (FStatusWindow) FStatusWindow->SetAutoRefreshEnabled(idle);
}

// ---- windows ----

void TDev_HartGeneric::ParametersAccepted() {
  FDeviceParametersData->Parameters().AllValuesChangedOKAndClearCheckedState();
}

void TDev_HartGeneric::ShowDevProgWin() {
  if (!FProgWindow) {
    FProgWindow = CreateProgWindow();
    if (!FProgWindow) return;
    // The window frees itself through CloseDevProgWin, which also accepts the parameter values.
    FProgWindow->OnClosed = [this] { CloseDevProgWin(); };
  }
  FProgWindow->ShowWindow();
  Fire(OnPrgWinShow);
}

void TDev_HartGeneric::CloseDevProgWin() {
  if (!FProgWindow) return;
  Fire(OnPrgWinClose);
  FProgWindow.reset();
  // Once the window is gone, values changed there are marked accepted and their checked state
  // cleared.
  ParametersAccepted();
  Fire(OnPrgWinClosed);
}

TDevWindow* TDev_HartGeneric::ShowDevMeasWin(const TDevWindowPlace& place) {
  if (!FMeasWindow) {
    // `place` is used only on creation; a window that already exists, hidden ones included, is
    // shown without it.
    FMeasWindow = CreateMeasWindow(place);
    if (!FMeasWindow) return nullptr;
    FMeasWindow->OnClosed = [this] { CloseDevMeasWin(); };
  }
  FMeasWindow->ShowWindow();
  Fire(OnMeasWinShow);
  return FMeasWindow.get();
}

void TDev_HartGeneric::CloseDevMeasWin(bool freeIt) {
  if (!FMeasWindow) return;
  Fire(OnMeasWinClose);
  if (freeIt)
    FMeasWindow.reset();
  else
    FMeasWindow->HideWindow();
}

void TDev_HartGeneric::UpdateDevMeasWinErrorMode(const std::string& errorText) {
  // Only the exact text "OK!" clears error mode; any other text, empty included, turns it on.
  if (FMeasWindow) FMeasWindow->SetErrorMode(errorText != "OK!", errorText);
}

void TDev_HartGeneric::ShowDevTrendWin() {
  if (!FTrendWindow) {
    FTrendWindow = CreateTrendWindow();
    if (!FTrendWindow) return;
    FTrendWindow->OnClosed = [this] { CloseDevTrendWin(); };
  }
  FTrendWindow->ShowWindow();
  Fire(OnTrendWinShow);
}

void TDev_HartGeneric::CloseDevTrendWin(bool freeIt) {
  if (!FTrendWindow) return;
  if (!freeIt) {
    FTrendWindow->HideWindow();
    Fire(OnTrendWinHide);
    return;
  }
  Fire(OnTrendWinClose);
  FTrendWindow->DetachNotifications();
  FTrendWindow.reset();
  Fire(OnTrendWinClosed);
}

void TDev_HartGeneric::ShowDevUserCalWin() {
  if (!DeviceCalibrateIsExist()) return;
  if (!FUserCalWindow) {
    FUserCalWindow = CreateUserCalWindow();
    if (!FUserCalWindow) return;
    FUserCalWindow->OnClosed = [this] { CloseDevUserCalWin(); };
  }
  FUserCalWindow->ShowWindow();
  Fire(OnCalWinShow);
}

void TDev_HartGeneric::CloseDevUserCalWin() {
  if (!FUserCalWindow) return;
  Fire(OnCalWinClose);
  FUserCalWindow.reset();
  ParametersAccepted();
  Fire(OnCalWinClosed);
}

bool TDev_HartGeneric::ShowDevStatusWin(bool firstRefreshDisabled) {
  if (!IsDeviceHasStatusWindow()) return false;
  if (!FStatusWindow) {
    FStatusWindow = CreateStatusWindow();
    if (!FStatusWindow) {
      // Without a registered window class there is simply no window; a factory that fails is an error.
      if (TDevWindowFactories::IsRegistered(dwk_Status, GetStatusWindowClass())) FLastError = kStatusWindowCreateError;
      return false;
    }
    FStatusWindow->OnRefreshRequest = [this] { RefreshDeviceStatus(); };
    FStatusWindow->OnClosed = [this] { CloseDevStatusWin(); };
  }
  // Each show re-applies the first-refresh flag, the current fields and the network's idle state,
  // even for an existing window.
  FStatusWindow->SetFirstRefreshDisabled(firstRefreshDisabled);
  UpdateStatusWindowFields();
  FStatusWindow->SetAutoRefreshEnabled(FOwner && FOwner->IsSystemIdle());
  FStatusWindow->ShowWindow();
  return true;
}

void TDev_HartGeneric::CloseDevStatusWin(bool freeIt) {
  if (!FStatusWindow) return;
  if (freeIt)
    FStatusWindow.reset();
  else
    FStatusWindow->HideWindow();
}

bool TDev_HartGeneric::ShowDevMarkersWin() {
  if (!IsDeviceHasMarkersWindow()) return false;
  if (!FMarkersWindow) {
    FMarkersWindow = CreateMarkersWindow();
    // Unlike the status window, a markers window that cannot be created is always reported as an
    // error.
    if (!FMarkersWindow) {
      FLastError = kMarkersWindowCreateError;
      return false;
    }
    FMarkersWindow->OnClosed = [this] { CloseDevMarkersWin(); };
  }
  FMarkersWindow->ShowWindow();
  return true;
}

void TDev_HartGeneric::CloseDevMarkersWin(bool freeIt) {
  if (!FMarkersWindow) return;
  if (freeIt)
    FMarkersWindow.reset();
  else
    FMarkersWindow->HideWindow();
}

bool TDev_HartGeneric::IsDeviceShowingMarkersWindow() const {
  return FMarkersWindow && FMarkersWindow->IsWindowVisible();
}

// ---- parameter texts ----

void TDev_HartGeneric::RefreshResourceStringValues() {
  const TDevTextTranslator* translator = DevTextTranslator();
  const std::string resName = GetParameterListResName();
  if (!translator || resName.empty()) return;
  const std::uint32_t language = translator->CurrentLanguageID();
  // Texts are translated once per language; nothing is done when the language is already loaded,
  // e.g. after AfterCreate found the native language current.
  if (language == FLoadedLanguageID) return;
  // The id is recorded before translating, so a translation that fails is not retried for the same
  // language.
  FLoadedLanguageID = language;
  TranslateParameterTexts(FDeviceParametersData->Parameters(), resName,
                          [translator](const std::string& key, std::string& text) {
                            return translator->Translate(key, text);
                          });
}
