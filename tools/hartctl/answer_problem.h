#pragma once
// Why an answer was refused, in words an engineer can act on: which check it failed and what to
// try. The program's own short texts ("CRC", "SYNCH", "DEVICE BUSY!") stay in brackets, so the
// message can be matched with the communication log.
#include "line_session.h"

#include "hart/hart_generic.h"

#include <string>

// "its check byte was wrong (CRC)", "the instrument refused the command (DEVICE BUSY!)", ...
std::string DescribeRefusedAnswer(const THART_Generic& device);
// True when the refusal is typical of an answer cut short or garbled on the line, which the
// timing options can cure.
bool RefusalSuggestsTiming(const THART_Generic& device);
// What to try when answers are cut short: the timing options with the values in use.
std::string TimingHint(const LineOptions& line);
