// What kestova-cli prints on stdout, and the one line-end rule of every
// subcommand: results texts reach the terminal as UTF-8 with LF line ends;
// with --raw they keep the program's own bytes, GBK with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace kestova::cli {

// Set once by main from --raw.
void SetRawOutput(bool raw);
bool RawOutput();

// A results text (GBK, CR LF lines) in the form stdout takes it.
std::string ResultsForStdout(std::string_view gbk);

// Writes bytes to stdout; false when they could not be written (the error
// stays on stdout and is reported by FinishStdout).
bool WriteStdout(std::string_view bytes);

// Flushes and closes stdout after a subcommand. A write that failed at any
// point (a full disk, /dev/full, a closed pipe) is reported on stderr with its
// reason and turns the exit status into 1.
int FinishStdout(int status);

// A path argument: relative paths name files in the folder kestova-cli was
// started in, not the working folder of --dir. "-" (stdin) stays as it is.
std::string ArgumentPath(const std::string& path);
// Called by main before it enters the working folder.
void RememberStartFolder();

}  // namespace kestova::cli
