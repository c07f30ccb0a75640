#pragma once
// The instrument descriptor: everything the program keeps for one instrument of a network (or of
// the parameter-file viewer) — the instrument object, the parameter list of its type and its
// windows. The descriptor class fixes the instrument class, the window classes and the
// parameter list; the descendants override only what their family changes.
//
// Descriptors are made by Create (or by the registry's selection), never by their constructors
// alone: creation runs the virtual steps that the constructor cannot.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/parameters/parameter_holder.h"
#include "devices/dev_descriptor_class.h"
#include "devices/dev_owner_network.h"
#include "devices/dev_slot_items.h"
#include "devices/dev_windows.h"
#include "hart/hart_generic.h"

enum TUpdateOption : std::uint8_t {
  uAutoUpdateProgWinFields,
  uAutoUpdateCalWinFields,
  uAutoUpdateMeasWinFields,
  uAutoUpdateStatusWinFields,
  uAutoUpdateTrendWinFields,
};

// Which open windows are refreshed automatically after each accepted answer.
class TUpdateOptions {
public:
  constexpr TUpdateOptions() = default;
  constexpr TUpdateOptions(std::initializer_list<TUpdateOption> options) {
    for (TUpdateOption o : options) Include(o);
  }
  constexpr bool Contains(TUpdateOption o) const { return (FBits >> o) & 1u; }
  constexpr void Include(TUpdateOption o) { FBits = static_cast<std::uint8_t>(FBits | (1u << o)); }
  constexpr void Exclude(TUpdateOption o) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << o)); }
  constexpr bool operator==(const TUpdateOptions&) const = default;

private:
  std::uint8_t FBits = 0;
};

// Only TDev_HartGeneric::Create can make one; every descriptor constructor takes it.
class TDevCreateKey {
  friend class TDev_HartGeneric;
  TDevCreateKey() = default;
};

class TDev_HartGeneric {
public:
  using TDevWinEvent = std::function<void(TDev_HartGeneric& Sender, int NodeID, int DevID)>;

  inline static const std::string kParametersResourceNotFound = "Parameters data Resource not found!";
  inline static const std::string kStatusWindowCreateError = "Device Status Window Create Error!";
  inline static const std::string kMarkersWindowCreateError = "Device Markers Window Create Error!";

  // A descriptor of class T for the instrument at position DevID of network NodeID (-1 and -1
  // with no owner outside a network). None when the parameter list of the class cannot be
  // loaded; `error` then holds the reason.
  template <class T>
  static std::unique_ptr<T> Create(TDevOwnerNetwork* owner, int DevID, int NodeID, std::string* error = nullptr) {
    std::unique_ptr<T> descriptor = std::make_unique<T>(TDevCreateKey{}, owner, DevID, NodeID);
    std::string reason;
    if (!descriptor->AfterCreate(reason)) {
      if (error) *error = reason;
      return nullptr;
    }
    return descriptor;
  }

  TDev_HartGeneric(TDevCreateKey, TDevOwnerNetwork* owner, int DevID, int NodeID);
  virtual ~TDev_HartGeneric();
  TDev_HartGeneric(const TDev_HartGeneric&) = delete;
  TDev_HartGeneric& operator=(const TDev_HartGeneric&) = delete;

  // ---- forwarded window notifications (for the network's device list) ----
  TDevWinEvent OnPrgWinClose, OnPrgWinClosed, OnPrgWinShow;
  TDevWinEvent OnMeasWinClose, OnMeasWinShow;
  TDevWinEvent OnCalWinClose, OnCalWinClosed, OnCalWinShow;
  TDevWinEvent OnTrendWinShow, OnTrendWinClose, OnTrendWinClosed, OnTrendWinHide;

  // ---- what the class fixes ----
  virtual TDevDescriptorClass GetDescriptorClass() const { return ddc_HartGeneric; }
  virtual std::string GetClassName() const { return "Generic_Device"; }
  virtual std::string GetDeviceLibVersion() const { return "1.0.0.0"; }
  // Resource name of the parameter list of the type; empty: no list.
  virtual std::string GetParameterListResName() const { return ""; }
  virtual std::string GetProgWindowClass() const { return "THARTGenericPrgWForm"; }
  virtual std::string GetMeasWindowClass() const { return "THARTGenericMeasWForm"; }
  virtual std::string GetTrendWindowClass() const { return "THARTGenTrendWindow"; }
  virtual std::string GetUserCalWindowClass() const { return "THARTGenericUserCalWForm"; }
  virtual std::string GetStatusWindowClass() const { return "TH7GenAStatusForm"; }
  virtual bool DeviceCalibrateIsExist() const { return false; }
  // HART 7 and later instruments have a status window.
  virtual bool IsDeviceHasStatusWindow() const;
  // True when the parameter list has at least one item.
  virtual bool IsDevicePossibleSaveANDLoadSettings() const;
  virtual bool IsDeviceHasMarkersWindow() const { return false; }
  virtual bool IsDeviceHasRecordingMode() const { return false; }

  // ---- refresh after accepted answers ----
  virtual void UpdateStatusWindowFields();
  virtual void UpdateDevProgWinFields(std::uint16_t Cmdcode);
  virtual void UpdateDevMeasWinFields(std::uint16_t Cmdcode);
  virtual void UpdateDevTrendWinFields(std::uint16_t Cmdcode);
  // Reads the device status through the owning network when it is idle.
  virtual void RefreshDeviceStatus();

  // ---- windows (created on first show) ----
  void ShowDevProgWin();
  // Frees the window and marks all parameter values as accepted and unselected.
  void CloseDevProgWin();
  TDevWindow* ShowDevMeasWin(const TDevWindowPlace& place = {});
  // Hides the window, or frees it.
  void CloseDevMeasWin(bool freeIt = false);
  // An open measured-value window is in error mode, showing the text, unless the text is "OK!".
  void UpdateDevMeasWinErrorMode(const std::string& errorText);
  void ShowDevTrendWin();
  // Hides the window, or frees it (its notifications detached first).
  void CloseDevTrendWin(bool freeIt = false);
  virtual void ShowDevUserCalWin();
  virtual void CloseDevUserCalWin();
  // False when the instrument has no status window or it could not be made (GetLastErrorStr).
  bool ShowDevStatusWin(bool firstRefreshDisabled = false);
  void CloseDevStatusWin(bool freeIt = false);
  bool ShowDevMarkersWin();
  void CloseDevMarkersWin(bool freeIt = false);
  bool IsDeviceShowingMarkersWindow() const;

  void SetSelected(bool on) { FSelected = on; }
  bool GetSelected() const { return FSelected; }
  // The instrument object's change event is bound to the refresh handler while the options ask
  // for the programming, calibration, measured-value or trend window.
  void SetUpdateSettingOptions(TUpdateOptions options);
  TUpdateOptions GetUpdateSettingOptions() const { return FUpdateFieldsOption; }
  // Translates the parameter texts when the language changed since the last time.
  void RefreshResourceStringValues();

  int GetMyNodeID() const { return FMyNodeID; }
  int GetMyDevID() const { return FMyDevID; }
  TDevOwnerNetwork* GetOwnerNetwork() const { return FOwner; }
  THART_Generic& GetDeviceHARTEngine() { return *FDeviceHARTEngine; }
  const THART_Generic& GetDeviceHARTEngine() const { return *FDeviceHARTEngine; }
  TParameterHolder& GetDeviceParametersData() { return *FDeviceParametersData; }
  const TParameterHolder& GetDeviceParametersData() const { return *FDeviceParametersData; }
  // The instrument's device-variable slots (none if the instrument keeps them elsewhere).
  TDevSlotItemsHolder* GetDevSlotItems();
  std::uint32_t GetLoadedLanguageID() const { return FLoadedLanguageID; }
  const std::string& GetLastErrorStr() const { return FLastError; }

  TDevWindow* GetProgWindow() const { return FProgWindow.get(); }
  TDevWindow* GetMeasWindow() const { return FMeasWindow.get(); }
  TDevWindow* GetTrendWindow() const { return FTrendWindow.get(); }
  TDevWindow* GetUserCalWindow() const { return FUserCalWindow.get(); }
  TDevWindow* GetStatusWindow() const { return FStatusWindow.get(); }
  TDevWindow* GetMarkersWindow() const { return FMarkersWindow.get(); }

protected:
  // The instrument object of the family. Each descriptor names its instrument class here, in one
  // line; a class that does not override it inherits its parent's.
  virtual std::unique_ptr<THART_Generic> CreateHARTEngine();
  virtual std::unique_ptr<TDevWindow> CreateProgWindow();
  virtual std::unique_ptr<TDevWindow> CreateMeasWindow(const TDevWindowPlace& place);
  virtual std::unique_ptr<TDevWindow> CreateTrendWindow();
  virtual std::unique_ptr<TDevWindow> CreateUserCalWindow();
  // Only for HART 7 and later instruments.
  virtual std::unique_ptr<TDevWindow> CreateStatusWindow();
  virtual std::unique_ptr<TDevWindow> CreateMarkersWindow() { return nullptr; }

  // Window made by the factory registered for `windowClass`.
  std::unique_ptr<TDevWindow> MakeWindow(TDevWindowKind kind, const std::string& windowClass,
                                         const TDevWindowPlace& place = {});
  // The status read itself, whatever the revision.
  void StartDeviceStatusRead();
  // Whether the open window of `option` refreshes after an answer to `Cmdcode`: with the option
  // set only after the commands of the measured values (1, 2, 3), without it after every call.
  bool RefreshesAfter(TUpdateOption option, std::uint16_t Cmdcode) const;

private:
  // The creation steps that need the descendant's virtual operations.
  bool AfterCreate(std::string& error);
  void DeviceChanged(std::uint16_t Cmdcode);
  void NetworkStatusChanged(bool idle);
  void Fire(const TDevWinEvent& event) {
    if (event) event(*this, FMyNodeID, FMyDevID);
  }
  void ParametersAccepted();

  TDevOwnerNetwork* FOwner;
  int FMyNodeID;
  int FMyDevID;
  bool FSelected = false;
  TUpdateOptions FUpdateFieldsOption;
  TDevNetworkEventLink FHARTNetworkEventsLinks;
  bool FLinkRegistered = false;
  std::unique_ptr<THART_Generic> FDeviceHARTEngine;
  std::unique_ptr<TParameterHolder> FDeviceParametersData;
  std::uint32_t FLoadedLanguageID = 0;
  bool FChangeBound = false;
  std::string FLastError;
  std::unique_ptr<TDevWindow> FProgWindow, FMeasWindow, FTrendWindow, FUserCalWindow, FStatusWindow,
      FMarkersWindow;
};
