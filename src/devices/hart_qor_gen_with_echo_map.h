#pragma once
// The maker's instruments that deliver an echo map: command 136 reads it record by record into
// the owned TEchoMapHolder, and the echo-map batch then reads the parameters needed to draw it.
#include <memory>

#include "data/echomap/echo_map_holder.h"
#include "devices/hart_qor_generic.h"

class THART_QorGenWithEchoMap : public THART_QorGeneric {
public:
  THART_QorGenWithEchoMap();
  ~THART_QorGenWithEchoMap() override;

  void Init() override;
  std::string GetClassName() const override { return "HART_QorGenWithEchoMap"; }
  std::string GetCommandNameStr(std::uint16_t cmd) const override;

  // Command 136; record 0 is the header that gives the number of records.
  bool RdEchoMapPair(std::uint8_t record);
  TEchoMapHolder& GetEchoMapHolder() { return *FEchoMapHolder; }

  // Records 0..n, then the parameters of the map's drawing information.
  void PrepareEchomapReadBatch();
  // Selects the parameters the echo map's information comes from (after clearing the selection).
  virtual void SelectEchoMapParameters();

protected:
  bool Process_RDECHOMAP();

  std::unique_ptr<TEchoMapHolder> FEchoMapHolder;

private:
  // Stores the selected parameters into the echo map's information, as one change.
  void StoreEchoMapParameters();
};
