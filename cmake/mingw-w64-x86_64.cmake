# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix threads variant, so that
# std::thread and std::mutex work), for the project and for the libraries
# scripts/windows-deps.sh builds. Everything is linked statically (libgcc, libstdc++,
# winpthread and our libraries), so a program imports only Windows' own DLLs and runs from a
# folder of its own or a zip file.
#
# Tests run under wine through scripts/wine-run.sh (CMAKE_CROSSCOMPILING_EMULATOR), so ctest
# runs them as it runs the Linux ones.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVANE_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree and the prefixes of the cross-built
# libraries (CMAKE_PREFIX_PATH), never from the Linux system; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVANE_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config likewise: CMake adds the prefixes' lib/pkgconfig folders to its search path.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${QUORVANE_MINGW_TRIPLE}/lib/pkgconfig)

# libgcc, libstdc++ and winpthread linked in: no MinGW DLL beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# The wine prefix is the build folder's own (made by the first test), so a build never shares
# wine's state with another checkout or with the user's ~/.wine.
get_filename_component(QUORVANE_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANE_WINE_RUN} ${CMAKE_BINARY_DIR}/wine)
