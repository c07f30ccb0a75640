#pragma once
// Where the transaction engine writes its communication log: one line per step with a class
// name ("SYS", "STX", "ACK", "RETRY", "WARNING", "ERR", "FERR") and a text, and the TX/RX frame
// dumps used in those lines. The communication log model implements it; a window shows the model.
#include "core/secret_mask.h"
#include "link/frame_dump.h"
#include "link/log_class.h"

#include <cstdint>
#include <string>

class TLogSink {
public:
  virtual ~TLogSink() = default;
  virtual void Add_Log(const std::string& className, const std::string& message,
                       LogClass_Type logClass = LogClass_AutoByClassName) = 0;
  virtual std::string TXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask = SecretMask()) const {
    return ::TXDumpLog(buffer, count, mask);
  }
  virtual std::string RXDumpLog(const std::uint8_t* buffer, int count, const SecretMask& mask = SecretMask()) const {
    return ::RXDumpLog(buffer, count, mask);
  }
};
