# The end-to-end tests drive the program as a POSIX process, so a cross build
# (Windows, WebAssembly) makes them with the build machine's own compiler, in
# a build tree of their own, and points them at its program under the
# emulator (wine, node). Their tests join this tree's, named after the
# target: windows.* or web.*.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
endif()
include(ExternalProject)
set(_host ${CMAKE_BINARY_DIR}/host)
if(CMAKE_GENERATOR MATCHES "Makefiles")
    # A sub-make shares this build's job slots.
    set(_costruisci $(MAKE) quarvelo_dialogo)
else()
    set(_costruisci ${CMAKE_COMMAND} --build ${_host} --target quarvelo_dialogo)
endif()
ExternalProject_Add(quarvelo_dialogo_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${_host}
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=Debug
        -DQUARVELO_WERROR=${QUARVELO_WERROR}
        -DQUARVELO_PROVA_PROGRAMMA=$<TARGET_FILE:quarvelo>
        -DQUARVELO_PROVA_EMULATORE=${CMAKE_CROSSCOMPILING_EMULATOR}
        -DQUARVELO_PROVA_PREFISSO=${QUARVELO_PROVA_OSPITE}.
    BUILD_COMMAND ${_costruisci}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS quarvelo)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    "${_host}/tests/quarvelo_dialogo[1]_include.cmake")
