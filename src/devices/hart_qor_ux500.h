#pragma once
// The Ux500 level-transmitter family (UE500, UP500): echo map, totaliser clear, relay, and the
// texts of their error words.
#include <string>

#include "devices/hart_qor_gen_with_echo_map.h"

class THART_QorUx500MeasBlock : public THART_QorGenericMeasBlock {
public:
  THART_QorUx500MeasBlock() { FRelayPresent = true; }
};

// UE500 and UP500 read their error words the same way: the lowest set bit decides.
class THART_QorUE500MeasBlock : public THART_QorUx500MeasBlock {
public:
  std::string GetStatusStateInStr() const override;
  std::string GetShortStatusStateInStr() const override;
};

class THART_QorUP500MeasBlock : public THART_QorUx500MeasBlock {
public:
  std::string GetStatusStateInStr() const override;
  std::string GetShortStatusStateInStr() const override;
};

class THART_QorUx500 : public THART_QorGenWithEchoMap {
public:
  THART_QorUx500();

  std::string GetClassName() const override { return "HART_QorUx500"; }
  // Locked only while a user password is present and the instrument reports a user-level or
  // factory-level lock.
  bool DeviceIsLocked() const override;

  bool ClearTOT1();  // 137
  void PrepareMeasBatch() override;
  void PrepareTOT1ClearBatch();

protected:
  std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
};

class THART_QorUE500 : public THART_QorUx500 {
public:
  THART_QorUE500();
  std::string GetClassName() const override { return "HART_QorUE500"; }

protected:
  std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
};

class THART_QorUP500 : public THART_QorUx500 {
public:
  THART_QorUP500();
  std::string GetClassName() const override { return "HART_QorUP500"; }

protected:
  std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
};
