# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread and std::mutex need). Used by scripts/build-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARELO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARELO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARELO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VARELO_MINGW}-windres)
set(CMAKE_AR ${VARELO_MINGW}-gcc-ar-posix)
set(CMAKE_RANLIB ${VARELO_MINGW}-gcc-ranlib-posix)

# Libraries and headers come from mingw's own tree and from the folder where
# scripts/build-windows installs what it builds (VARELO_WINDOWS_DEPS), never
# from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${VARELO_MINGW} ${VARELO_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthread linked in: nothing of mingw ships
# beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# try_compile projects see the dependencies' folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARELO_WINDOWS_DEPS)
