# The libraries of the Windows cross build, all static, under the names the
# Linux build gets from pkg-config and find_package: scripts/build-windows has
# built them for mingw into VARELO_WINDOWS_DEPS (zlib is mingw's own).
if(NOT VARELO_WINDOWS_DEPS)
  message(FATAL_ERROR "VARELO_WINDOWS_DEPS is not set: build for Windows with scripts/build-windows")
endif()
find_package(Threads REQUIRED)
# mingw's static zlib (libz.a), not its import library: no zlib1.dll to ship.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
# The version resource (.rc, compiled by windres).
enable_language(RC)
# The system headers without min/max macros, Windows 7 and later; M_PI from
# <cmath>, localtime_r from <time.h> (mingw's own, on localtime_s).
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 _USE_MATH_DEFINES
                        _POSIX_THREAD_SAFE_FUNCTIONS)

# {fmt} header-only: no library of it is built for mingw. Its headers are
# found by every layer, as /usr/include's are on Linux.
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt INTERFACE ${VARELO_WINDOWS_DEPS}/include)
add_compile_definitions(FMT_HEADER_ONLY=1)
include_directories(SYSTEM ${VARELO_WINDOWS_DEPS}/include)

# A static library of the dependencies' folder as an imported target. Its
# header marks functions as imported from a DLL unless the given macro says
# the library is static.
function(varelo_dependencia_windows alvo nome macro)
  find_library(${nome}_BIBLIOTECA NAMES ${ARGN} PATHS ${VARELO_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
  add_library(${alvo} STATIC IMPORTED GLOBAL)
  set_target_properties(${alvo} PROPERTIES IMPORTED_LOCATION ${${nome}_BIBLIOTECA})
  target_include_directories(${alvo} INTERFACE ${VARELO_WINDOWS_DEPS}/include)
  if(macro)
    target_compile_definitions(${alvo} INTERFACE ${macro})
  endif()
endfunction()
varelo_dependencia_windows(PkgConfig::EXPAT EXPAT XML_STATIC expat libexpat expatMT expatMD)
varelo_dependencia_windows(PkgConfig::LIBZIP LIBZIP ZIP_STATIC zip libzip)
find_library(BZIP2_BIBLIOTECA NAMES bz2 PATHS ${VARELO_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
target_link_libraries(PkgConfig::LIBZIP INTERFACE ${BZIP2_BIBLIOTECA} ZLIB::ZLIB)
varelo_dependencia_windows(PkgConfig::XLSXWRITER XLSXWRITER "" xlsxwriter)
target_link_libraries(PkgConfig::XLSXWRITER INTERFACE ZLIB::ZLIB)

# The database clients' headers; the clients are the ERP's DLLs, loaded at run time.
set(MARIADB_INCLUDE_DIRS ${VARELO_WINDOWS_DEPS}/include/mariadb)
set(FIREBIRD_INCLUDE_DIR ${VARELO_WINDOWS_DEPS}/include)

# The MariaDB client shipped beside the program (scripts/build-windows builds
# it from Debian's mariadb source): the loader's fallback when the ERP's
# folder has no 64-bit client of its own.
set(VARELO_LIBMARIADB_DLL ${VARELO_WINDOWS_DEPS}/bin/libmariadb.dll)
if(NOT EXISTS ${VARELO_LIBMARIADB_DLL})
  message(FATAL_ERROR "${VARELO_LIBMARIADB_DLL} is missing: build for Windows with scripts/build-windows")
endif()

# The Firebird client shipped beside the program (scripts/build-windows builds
# it from Debian's firebird3.0 source), beside the test programs too.
set(VARELO_FBCLIENT_DLL ${VARELO_WINDOWS_DEPS}/bin/fbclient.dll)
if(NOT EXISTS ${VARELO_FBCLIENT_DLL})
  message(FATAL_ERROR "${VARELO_FBCLIENT_DLL} is missing: build for Windows with scripts/build-windows")
endif()
# Copies both clients beside a target's program, after each build of the target.
function(varelo_clientes_ao_lado alvo)
  add_custom_command(TARGET ${alvo} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VARELO_LIBMARIADB_DLL} ${VARELO_FBCLIENT_DLL}
            $<TARGET_FILE_DIR:${alvo}>
    VERBATIM)
endfunction()
