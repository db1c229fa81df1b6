# A test of the Windows build: the programs import only DLLs that every Windows 10 has, none of
# MinGW's runtime (libstdc++, libgcc, winpthread) nor of the libraries linked in, so that a
# program runs from a folder of its own or a zip file.
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DPROGRAMS=<a.exe|b.exe> -P windows_imports_test.cmake
cmake_minimum_required(VERSION 3.25)
set(system_dlls advapi32 bcrypt comctl32 crypt32 gdi32 iphlpapi kernel32 msvcrt normaliz ntdll ole32
                secur32 shell32 shlwapi user32 ws2_32)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${program}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  if(NOT imports)
    message(FATAL_ERROR "${program}: no imports found; is it a Windows program?")
  endif()
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    string(REGEX REPLACE "\\.dll$" "" dll "${dll}")
    if(NOT dll IN_LIST system_dlls)
      message(FATAL_ERROR "${program} imports ${dll}.dll, which Windows does not bring")
    endif()
  endforeach()
  message(STATUS "${program}: imports only Windows' own DLLs")
endforeach()
