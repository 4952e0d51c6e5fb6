# For a Windows cross build: run the target's programs (the tests, and test
# discovery) under wine, when the build machine has it.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    return()
endif()
find_program(QUARVELO_WINE64 NAMES wine64 wine PATHS /usr/lib/wine
    DOC "wine, to run the Windows build's tests")
if(NOT QUARVELO_WINE64)
    message(STATUS "No wine: the Windows build's tests cannot run here")
    return()
endif()
set(QUARVELO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine.in ${CMAKE_BINARY_DIR}/wine @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine)
