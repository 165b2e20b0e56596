#pragma once
// The windows' program on Windows: COM and GDI+ on the window thread, the
// data modules, the windows in start-up order, the message loop.
namespace varelo::win32 {

// Returns the process's exit code.
int ExecutarJanelas();

}  // namespace varelo::win32
