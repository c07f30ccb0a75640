#pragma once
// The far end of a network line can refuse the request waiting (a HART-IP error or NAK message):
// no answer will come. The device reports it as a SerialError of kind Other with this message
// and the refusal in words in SystemMessage; the engine recognises it by the message, as it
// recognises a lost port, and ends the wait at once.
inline constexpr char kRequestRefusedMessage[] = "Request refused";
