# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads) and runs
# the built programs through Wine. The libraries come from SOMVARA_WIN_DEPS, which
# scripts/windows-deps fills.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
# the win32-thread compilers lack std::mutex and std::thread
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_AR ${mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_RC_COMPILER ${mingw}-windres)

if(NOT SOMVARA_WIN_DEPS)
  get_filename_component(SOMVARA_WIN_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/win-deps" ABSOLUTE)
endif()
set(SOMVARA_WIN_DEPS "${SOMVARA_WIN_DEPS}" CACHE PATH "Prefix of the cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SOMVARA_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${SOMVARA_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: zlib also ships an import library for its DLL. The Windows
# platform setup, which runs after this file, would put ".dll.a" first again.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_PROJECT_INCLUDE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static-archives.cmake")

# pkg-config sees the cross-built libraries and nothing of the build machine
set(ENV{PKG_CONFIG_LIBDIR} "${SOMVARA_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# a static program imports only system DLLs, so it runs from any folder
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
