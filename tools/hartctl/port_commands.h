#pragma once
// The hartctl commands about ports and the maker's modem. Each takes the arguments after the
// command word and returns the process exit status.

// hartctl ports [--watch]: one line per port of the port list; --watch then reports arrivals
// and removals until stopped.
int RunPortsCommand(int argc, char** argv);

// hartctl modem PORT [--set KEY=VALUE]... [--pin-file F]: reads (and changes) the LNK-330
// modem's configuration.
int RunModemCommand(int argc, char** argv);
