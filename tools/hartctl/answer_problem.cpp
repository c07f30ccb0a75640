/*
 * Turns a device's last frame error and HART status into a sentence the user can act on. It also
 * tells whether that refusal points at line timing, which TimingHint then spells out with the gap
 * and timeout values in use.
 */
#include "answer_problem.h"

#include "core/format.h"

// Frame errors are tested first and the instrument's own status after them, so a damaged frame is
// never reported as a refusal by the instrument.
std::string DescribeRefusedAnswer(const THART_Generic& device) {
  const std::string frame = device.GetLastFrameErrorStr();
  if (frame == "CRC") return "its check byte was wrong (CRC): the answer was damaged or cut short";
  if (frame == "LENGTH") return "its byte count did not match the bytes received (LENGTH)";
  if (frame == "SYNCH") return "no preambles came before the frame (SYNCH): the answer was cut short or garbled";
  if (frame == "NOFRAME") return "no frame was in the bytes received (NOFRAME)";
  if (frame == "SADDR" || frame == "LADDR")
    return "it came from another address (" + frame + "): is another master or program using the line?";
  if (frame == "CMD")
    return Format("it answered command %d instead of command %d (CMD): is another program using the port?",
                  {device.GetCmdReceived(), device.GetCmdTransmitted()});
  if (device.GetHARTErrorStatus().ResponsesCMD != 0 || device.GetHARTErrorStatus().Com_Error != 0)
    return "the instrument refused the command (" + device.GetHARTErrorStr() + ")";
  // Reached only when no other frame text matched and the status carries no response or
  // communication error.
  if (frame == "OK") {  // the frame and its status passed: the data was less than the command needs
    const std::uint8_t* payload = nullptr;
    int count = 0;
    device.GetInboundFrame(payload, count);
    return Format("it was too short for command %d (%d data bytes)", {device.GetCmdReceived(), count});
  }
  // Any other frame text is shown as it stands, in brackets.
  return "its data could not be read (" + frame + ")";
}

bool RefusalSuggestsTiming(const THART_Generic& device) {
  const std::string frame = device.GetLastFrameErrorStr();
  // Only faults in the bytes received count; an answer from another address or for another command
  // is not a timing matter.
  return frame == "CRC" || frame == "LENGTH" || frame == "SYNCH" || frame == "NOFRAME";
}

std::string TimingHint(const LineOptions& line) {
  return Format("If this repeats, the gap time (--gap %d ms) may end answers before they are complete: try --gap "
                "300 or more; a slow instrument also needs a longer --timeout (now %d ms).",
                {line.GapTime, line.WaitTimeout});
}
