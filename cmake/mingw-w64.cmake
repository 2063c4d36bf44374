# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compiler, the
# posix-thread variant (Qt 6 needs std::thread and std::mutex). Libraries built
# for Windows are looked up only in the MinGW root and in the Windows SDK made
# by scripts/windows-sdk (Qt, SQLite, libcurl); programs in the host's paths.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The SDK's folder, by default build-windows/sdk of this repository. Passed on
# to the checks CMake compiles, which read this file again.
if(NOT OBRAVIX_WINDOWS_SDK)
  get_filename_component(OBRAVIX_WINDOWS_SDK "${CMAKE_CURRENT_LIST_DIR}/../build-windows/sdk"
                         ABSOLUTE)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OBRAVIX_WINDOWS_SDK)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${OBRAVIX_WINDOWS_SDK}/qt6-mingw
                         ${OBRAVIX_WINDOWS_SDK}/sqlite ${OBRAVIX_WINDOWS_SDK}/curl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs of this build run under wine (the tests, through CTest), in a
# prefix of the build folder's own, with the DLLs of the SDK and the MinGW
# runtime.
set(mingw_runtime)
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND mingw_runtime ${folder})
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine
    ${OBRAVIX_WINDOWS_SDK}/qt6-mingw/bin ${OBRAVIX_WINDOWS_SDK}/curl/bin ${mingw_runtime} --)
