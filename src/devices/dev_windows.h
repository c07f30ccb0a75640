#pragma once
// The windows a descriptor opens for its instrument, as the descriptor sees them, and the
// registry of the factories that make them. The window layer registers one factory per window
// class; a descriptor names the window class it wants (see TDev_HartGeneric), so until a factory
// is registered for that class the descriptor simply has no such window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hart/hart_types.h"

class TBaseStatusAndErrorHolder;
class TDev_HartGeneric;

enum TDevWindowKind : std::uint8_t {
  dwk_Prog,     // programming window
  dwk_Meas,     // measured-value window
  dwk_Trend,    // trend window
  dwk_UserCal,  // calibration window
  dwk_Status,   // device status window
  dwk_Markers,  // markers window
};

// Field groups of a programming window that an answer refreshes.
enum TProgWinFields : std::uint8_t {
  pwf_Message,       // commands 12, 17
  pwf_TagAndDate,    // commands 13, 18, 20, 22
  pwf_SensorInfo,    // command 14
  pwf_OutputAndPV,   // command 15
  pwf_FixedCurrent,  // command 40
};

// Where a measured-value window opens (-1: the window's own choice).
struct TDevWindowPlace {
  int Left = -1, Top = -1, Height = -1, Width = -1;
};

// One window of an instrument. Every operation has a do-nothing default, so each window class
// implements what applies to it. The descriptor owns the object; the window layer releases its
// widgets in the destructor (deferred if need be).
class TDevWindow {
public:
  virtual ~TDevWindow() = default;

  virtual void ShowWindow() {}
  virtual void HideWindow() {}
  virtual bool IsWindowVisible() const { return false; }

  // ---- measured-value and trend windows ----
  // New values arrived.
  virtual void RefreshValues() {}
  // Measured-value window: error mode on (the last exchange with the instrument failed; `text`
  // says how) or off.
  virtual void SetErrorMode(bool /*on*/, const std::string& /*text*/) {}
  // Trend window: stop sending notifications to the descriptor (before it is freed).
  virtual void DetachNotifications() {}

  // ---- programming window ----
  virtual void UpdateStatusPanel(const THART_ResponsesCode_ErrorStatus& /*codes*/) {}
  virtual void UpdateProgFields(TProgWinFields /*group*/) {}

  // ---- status window ----
  virtual void SetAutoRefreshEnabled(bool /*on*/) {}
  virtual void SetFirstRefreshDisabled(bool /*on*/) {}
  // HART 7 additional status of a generic instrument.
  virtual void ShowStatusHolder(const TBaseStatusAndErrorHolder& /*holder*/) {}
  // The maker's 32-bit status of one of its instruments.
  virtual void ShowMakerStatus(std::uint32_t /*status*/) {}

  // Set by the descriptor: the status window asks for a new status read.
  std::function<void()> OnRefreshRequest;
  // Set by the descriptor: the user closed the window. Raised as the window's last action; the
  // descriptor may free the object from inside this call.
  std::function<void()> OnClosed;
};

class TDevWindowFactories {
public:
  using TFactory = std::function<std::unique_ptr<TDevWindow>(TDev_HartGeneric& descriptor, const TDevWindowPlace& place)>;

  // Registers (or replaces, or with an empty factory removes) the factory of a window class.
  static void Register(TDevWindowKind kind, const std::string& windowClass, TFactory factory);
  static bool IsRegistered(TDevWindowKind kind, const std::string& windowClass);
  static void Clear();
  // The window made by the registered factory; none without a factory (or when it made none).
  static std::unique_ptr<TDevWindow> Create(TDevWindowKind kind, const std::string& windowClass,
                                            TDev_HartGeneric& descriptor, const TDevWindowPlace& place = {});
};
