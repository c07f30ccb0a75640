#pragma once
// Measured-value block of an instrument: the latest dynamic variables, loop current and percent
// of range, with change notifications and an XML form.
#include <cstdint>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "core/clock.h"
#include "core/event_links.h"

class THART_GenericMeasBlock;

// Listener record of a measured-value block (owned by the listener).
class TMeasBlockEventsLink {
public:
  using Notify = std::function<void(THART_GenericMeasBlock& Sender)>;
  Notify OnBeginUpdate;
  Notify OnEndUpdate;
  Notify OnChanged;
};

class THART_GenericMeasBlock {
public:
  using Notify = TMeasBlockEventsLink::Notify;

  THART_GenericMeasBlock();
  virtual ~THART_GenericMeasBlock() = default;
  THART_GenericMeasBlock(const THART_GenericMeasBlock&) = delete;
  THART_GenericMeasBlock& operator=(const THART_GenericMeasBlock&) = delete;

  // The owner's own listeners, called after the registered links.
  Notify OnBeginUpdate;
  Notify OnEndUpdate;
  Notify OnChanged;

  void BeginUpdate();
  void EndUpdate();
  bool IsUpdatingProgress() const { return FUpdateCount > 0; }
  void RegisterLink(TMeasBlockEventsLink* link) { FEventLinks.Add(link); }
  void UnRegisterLink(TMeasBlockEventsLink* link) { FEventLinks.Remove(link); }

  virtual std::string GetModeStateInStr() const { return ""; }
  virtual std::string GetShortModeStateInStr() const { return ""; }
  virtual std::string GetStatusStateInStr() const { return ""; }
  virtual std::string GetShortStatusStateInStr() const { return ""; }
  // All values 0, texts empty, codes and classes 0, not valid, no bracket open.
  virtual void ClearMeasValues();

  virtual void SetPV(float value);
  void SetSV(float value) { Store(FSV, value); }
  void SetTV(float value) { Store(FTV, value); }
  void SetQV(float value) { Store(FQV, value); }
  void SetCurrent(float value) { Store(FCurrent, value); }
  void SetPercent(float value) { Store(FPercent, value); }
  void SetPVClass(std::uint8_t c) { Store(FPVClass, c); }
  void SetSVClass(std::uint8_t c) { Store(FSVClass, c); }
  void SetTVClass(std::uint8_t c) { Store(FTVClass, c); }
  void SetQVClass(std::uint8_t c) { Store(FQVClass, c); }
  virtual void SetPVUnitCode(std::uint8_t code) { Store(FPVUnitCode, code); }
  virtual void SetSVUnitCode(std::uint8_t code) { Store(FSVUnitCode, code); }
  virtual void SetTVUnitCode(std::uint8_t code) { Store(FTVUnitCode, code); }
  virtual void SetQVUnitCode(std::uint8_t code) { Store(FQVUnitCode, code); }
  void SetPVUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetSVUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetTVUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  void SetQVUnitANDUnitCode(const std::string& unit, std::uint8_t code);
  // Stores the flag without any notification.
  void SetValidState(bool valid) { FValid = valid; }

  bool GetValidState() const { return FValid; }
  float GetPV() const { return FPV; }
  float GetSV() const { return FSV; }
  float GetTV() const { return FTV; }
  float GetQV() const { return FQV; }
  float GetCurrent() const { return FCurrent; }
  float GetPercent() const { return FPercent; }
  const std::string& GetPVUnit() const { return FPVUnit; }
  const std::string& GetSVUnit() const { return FSVUnit; }
  const std::string& GetTVUnit() const { return FTVUnit; }
  const std::string& GetQVUnit() const { return FQVUnit; }
  std::uint8_t GetPVUnitCode() const { return FPVUnitCode; }
  std::uint8_t GetSVUnitCode() const { return FSVUnitCode; }
  std::uint8_t GetTVUnitCode() const { return FTVUnitCode; }
  std::uint8_t GetQVUnitCode() const { return FQVUnitCode; }
  std::uint8_t GetPVClass() const { return FPVClass; }
  std::uint8_t GetSVClass() const { return FSVClass; }
  std::uint8_t GetTVClass() const { return FTVClass; }
  std::uint8_t GetQVClass() const { return FQVClass; }
  const TDateTimeParts& GetLastUpdateTime() const { return FLastUpdateTime; }

  // Adds "PV", "SV", "TV", "QV", "Current", "Percent" elements to `node`.
  virtual bool GetMeasValuesInXmlNode(pugi::xml_node node) const;
  // Reads them back in the same order, stopping at the first missing or unreadable one; the
  // block is valid only when all six were read.
  virtual bool LoadMeasValuesFromXmlNode(pugi::xml_node node);

protected:
  // Records a change: signalled at once outside a bracket, else once at the outermost EndUpdate.
  void Changed();
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed();
  }

  std::int32_t FUpdateCount = 0;
  bool FChanged = false;
  bool FValid = false;
  EventLinkList<TMeasBlockEventsLink> FEventLinks;
  TDateTimeParts FLastUpdateTime;
  float FPV = 0, FSV = 0, FTV = 0, FQV = 0;
  std::string FPVUnit, FSVUnit, FTVUnit, FQVUnit;
  std::uint8_t FPVUnitCode = 0, FSVUnitCode = 0, FTVUnitCode = 0, FQVUnitCode = 0;
  float FCurrent = 0;
  float FPercent = 0;
  std::uint8_t FPVClass = 0, FSVClass = 0, FTVClass = 0, FQVClass = 0;

private:
  void RaiseChanged();
};
