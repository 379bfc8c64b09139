# Fails unless the Windows program PROGRAM imports only DLLs that every
# Windows system has, so that it runs where nothing was installed:
#   cmake -DOBJDUMP=... -DPROGRAM=navmeld.exe [-DSYSTEM_DLLS=a.dll;b.dll] -P check_imports.cmake
# SYSTEM_DLLS names the DLLs it may import; KERNEL32.dll, msvcrt.dll,
# ADVAPI32.dll and SHELL32.dll when not given (a console program).
cmake_minimum_required(VERSION 3.20)
if(DEFINED SYSTEM_DLLS)
  string(TOLOWER "${SYSTEM_DLLS}" system_dlls)
else()
  # advapi32.dll: the stack protector's random canary (libssp); shell32.dll:
  # the wide command line's words (CommandLineToArgvW).
  set(system_dlls kernel32.dll msvcrt.dll advapi32.dll shell32.dll)
endif()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the imports of ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM} imports no DLL at all: not a Windows program?")
endif()
set(foreign "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs DLLs that a Windows system does not have: ${foreign}")
endif()
