#pragma once
// The windows' program on Windows, as varelo.exe runs it without a subcommand.
namespace varelo::win32 {

// COM and GDI+ on this thread (the window thread), the data modules, the
// windows, the message loop; returns the process's exit code.
int ExecutarJanelas();

}  // namespace varelo::win32
