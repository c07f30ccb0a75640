/*
 * Turns the results of a frame analysis and the two status bytes of a HART answer into decoded
 * fields and the texts shown for them.
 */
#include "hart/hart_types.h"

std::string FrameErrorText(THART_FRAMERROR error) {
  switch (error) {
    case hferr_NONE: return "OK";
    case hferr_NOFRAME: return "NOFRAME";
    case hferr_CRC: return "CRC";
    case hferr_SYNCH: return "SYNCH";
    case hferr_SADDR: return "SADDR";
    case hferr_LADDR: return "LADDR";
    case hferr_CMD: return "CMD";
    case hferr_LEN: return "LENGTH";
    case hferr_SLAVEERROR: return "DEVICE ERROR";
  }
  // Reached only for a value outside the enum, which gets an empty text.
  return "";
}

THART_ResponsesCode_ErrorStatus DecodeResponseCodes(std::uint8_t firstStatus, std::uint8_t secondStatus) {
  THART_ResponsesCode_ErrorStatus s;
  // With bit 7 set, the whole first byte is kept as the communication-error byte and the response
  // code is zeroed. For example, 82h gives Com_Error 82h and ResponsesCMD 0, while 05h gives
  // ResponsesCMD 5 and Com_Error 0.
  if (firstStatus & 0x80) {
    s.Com_Error = firstStatus;
    s.ResponsesCMD = 0;
  } else {
    s.ResponsesCMD = firstStatus & 0x7F;
    s.Com_Error = 0;
  }
  s.Status = secondStatus;
  return s;
}

std::string ResponseCodeText(std::uint8_t code) {
  if (code & 0x80) return "Communication error!";
  switch (code & 0x7F) {
    case 0: return "OK!";
    case 2: return "INVALID SELECTION!";
    case 3: return "PARAMETER TOO LARGE!";
    case 4: return "PARAMETER TOO SMALL!";
    case 5: return "TOO FEW DATA!";
    case 6: return "DEVICE SPEC COMERR!";
    case 7: return "INWRITE PROTECT!";
    case 16: return "ACCESS RESTRICTED!";
    case 32: return "DEVICE BUSY!";
    case 64: return "COMMAND NOT IMPLEMENTED!";
    // A code without a text of its own is shown by number; for example, 08h gives "Response
    // Err.Code: 8".
    default: return "Response Err.Code: " + std::to_string(code & 0x7F);
  }
}
