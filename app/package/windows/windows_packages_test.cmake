# Checks the Windows packages as a user receives them (run by ctest on the build machine):
#   the zip holds the program and the README, the README with CR LF line ends;
#   the installer holds the same program byte for byte and the README, installs for the user
#   alone into LocalAppDataFolder\Programs\Quorvane, has a Start-menu shortcut to the program
#   and the product's version; the icon file holds every size from 16 to 256.
cmake_minimum_required(VERSION 3.25)

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/zip ${WORK}/msi)

# The zip.
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${WORK}/zip)
file(GLOB_RECURSE zipped RELATIVE ${WORK}/zip ${WORK}/zip/*)
list(SORT zipped)
set(expected "${PACKAGE_NAME}/README.txt;${PACKAGE_NAME}/quorvane.exe")
if(NOT zipped STREQUAL expected)
  fail("the zip holds [${zipped}], not [${expected}]")
endif()
# Every LF has its CR (read as bytes: CMake's text reading drops the CRs).
file(READ ${WORK}/zip/${PACKAGE_NAME}/README.txt readme HEX)
string(REGEX REPLACE "(..)" "\\1 " readme "${readme}")
string(REGEX MATCHALL "0a " lineEnds "${readme}")
string(REGEX MATCHALL "0d 0a " crLineEnds "${readme}")
list(LENGTH lineEnds lineEndCount)
list(LENGTH crLineEnds crLineEndCount)
if(lineEndCount EQUAL 0 OR NOT lineEndCount EQUAL crLineEndCount)
  fail("the zip's README has ${lineEndCount} line ends, ${crLineEndCount} of them CR LF")
endif()
file(SHA256 ${WORK}/zip/${PACKAGE_NAME}/quorvane.exe zippedProgram)
file(SHA256 ${EXE} builtProgram)
if(NOT zippedProgram STREQUAL builtProgram)
  fail("the zip's program is not the one built")
endif()

# The installer's files: extracted as Windows would install them.
execute_process(COMMAND ${MSIEXTRACT} -C ${WORK}/msi ${MSI} RESULT_VARIABLE failed
                OUTPUT_VARIABLE extracted)
if(failed)
  fail("msiextract cannot read ${MSI}")
endif()
file(GLOB_RECURSE installed RELATIVE ${WORK}/msi ${WORK}/msi/*)
list(SORT installed)
# msiextract leaves the root folder out; the Directory table names it.
set(expected "Programs/Quorvane/README.txt;Programs/Quorvane/quorvane.exe")
if(NOT installed STREQUAL expected)
  fail("the installer puts [${installed}], not [${expected}]")
endif()
execute_process(COMMAND ${MSIINFO} export ${MSI} Directory OUTPUT_VARIABLE directories)
if(NOT directories MATCHES "UserPrograms\tLocalAppDataFolder\tPrograms")
  fail("the installer's folder is not LocalAppDataFolder\\Programs:\n${directories}")
endif()
list(GET installed 1 program)
file(SHA256 ${WORK}/msi/${program} installedProgram)
if(NOT installedProgram STREQUAL builtProgram)
  fail("the installer's program is not the one built")
endif()

# Its tables: the shortcut, the scope and the version.
execute_process(COMMAND ${MSIINFO} export ${MSI} Shortcut OUTPUT_VARIABLE shortcuts
                RESULT_VARIABLE failed)
if(failed OR NOT shortcuts MATCHES "ProgramMenuFolder" OR NOT shortcuts MATCHES "Quorvane")
  fail("no Start-menu shortcut in the installer:\n${shortcuts}")
endif()
execute_process(COMMAND ${MSIINFO} export ${MSI} Property OUTPUT_VARIABLE properties)
foreach(property "ALLUSERS\t2" "MSIINSTALLPERUSER\t1" "ProductVersion\t${VERSION}.0"
                 "ProductName\tQuorvane" "ARPPRODUCTICON\tquorvane.ico")
  string(FIND "${properties}" "${property}" found)
  if(found EQUAL -1)
    fail("the installer lacks the property ${property}:\n${properties}")
  endif()
endforeach()
execute_process(COMMAND ${MSIINFO} suminfo ${MSI} OUTPUT_VARIABLE summary)
# The word count (msiinfo names it "Source"): bit 3 (8) says no administrator is needed.
if(NOT summary MATCHES "Source: ([0-9]+)")
  fail("no word count in the installer's summary:\n${summary}")
endif()
math(EXPR noElevation "${CMAKE_MATCH_1} & 8")
if(noElevation EQUAL 0)
  fail("the installer asks for an administrator (word count ${CMAKE_MATCH_1})")
endif()

# The icon: every size.
execute_process(COMMAND ${ICOTOOL} -l ${ICO} OUTPUT_VARIABLE icons)
foreach(size 16 24 32 48 64 128 256)
  if(NOT icons MATCHES "--width=${size} --height=${size}")
    fail("the icon lacks ${size}x${size}:\n${icons}")
  endif()
endforeach()

# The program's resources: its icon (types 3 and 14), its version (16) and its manifest (24), the
# version's texts.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers)
foreach(type 000003 00000e 000010 000018)
  if(NOT headers MATCHES "\n0[0-9a-f][0-9a-f]   Entry: ID: 0x${type},")
    fail("the program has no resource of type 0x${type}")
  endif()
endforeach()
file(STRINGS ${EXE} texts ENCODING UTF-16LE REGEX "^(ProductName|Quorvane|ProductVersion|${VERSION})$")
foreach(text ProductName Quorvane ProductVersion ${VERSION})
  if(NOT text IN_LIST texts)
    fail("the program's version resource lacks \"${text}\"")
  endif()
endforeach()
