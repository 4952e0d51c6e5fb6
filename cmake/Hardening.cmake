# quarvelo_hardening(TARGET): the release's hardening on the interface
# library TARGET. Where dpkg-buildflags exists, whatever it gives for
# hardening=+all, so that each Debian release gets its own set; always at
# least Debian 13's (fortify, the strong stack protector, stack clash
# protection, control-flow protection, format checks, relro and bind-now;
# PIE is set on the program itself). dpkg-buildflags' optimisation and
# debug flags are left to the build type, and its file-prefix map, which it
# cannot quote for a path with a blank, is written here as one argument, so
# that no build path ends up in the binary. Each flag is kept only where the
# toolchain takes it: Apple's linker refuses -z, MSVC every one of them. On
# Debian all are taken, and scripts/check-package fails if one goes missing.
include(CheckCompilerFlag)
include(CheckLinkerFlag)

function(quarvelo_hardening bersaglio)
    if(MSVC)
        return()
    endif()
    set(_compila -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection
        -Wformat -Werror=format-security -Wdate-time)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
        list(APPEND _compila -fcf-protection)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
        list(APPEND _compila -mbranch-protection=standard)
    endif()
    set(_collega -Wl,-z,relro -Wl,-z,now)

    # dpkg-buildflags needs dpkg itself: where that fails (dpkg-dev without
    # dpkg on the PATH), the set below stands alone.
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    set(_dpkg)
    if(DPKG_BUILDFLAGS)
        foreach(_tipo CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        ${DPKG_BUILDFLAGS} --get ${_tipo}
                OUTPUT_VARIABLE _dati_${_tipo} OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _esito ERROR_QUIET)
            if(NOT _esito EQUAL 0)
                message(STATUS "dpkg-buildflags failed: hardening with Debian 13's set alone")
                set(_dpkg)
                break()
            endif()
            list(APPEND _dpkg ${_tipo})
        endforeach()
    endif()
    foreach(_tipo IN LISTS _dpkg)
        separate_arguments(_dati UNIX_COMMAND "${_dati_${_tipo}}")
        list(FILTER _dati EXCLUDE REGEX "^-(g|O)|-prefix-map=")
        # dpkg-buildflags' value wins where both name a flag (a fortify level).
        foreach(_flag IN LISTS _dati)
            string(REGEX REPLACE "=.*" "" _nome "${_flag}")
            list(FILTER _compila EXCLUDE REGEX "^${_nome}(=|$)")
            list(FILTER _collega EXCLUDE REGEX "^${_nome}(=|$)")
        endforeach()
        if(_tipo STREQUAL LDFLAGS)
            list(APPEND _collega ${_dati})
        else()
            list(APPEND _compila ${_dati})
        endif()
    endforeach()
    list(APPEND _compila -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)

    # -Werror=format-security is taken only after -Wformat: each flag is
    # tried after it.
    foreach(_flag IN LISTS _compila)
        # A definition is taken everywhere; fortify's would warn in a test
        # built without optimisation.
        if(_flag MATCHES "^-D")
            target_compile_options(${bersaglio} INTERFACE "${_flag}")
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "QUARVELO_CXX${_flag}" _risposta)
        check_compiler_flag(CXX "-Wformat ${_flag}" ${_risposta})
        if(${_risposta})
            target_compile_options(${bersaglio} INTERFACE "${_flag}")
        endif()
    endforeach()
    foreach(_flag IN LISTS _collega)
        string(MAKE_C_IDENTIFIER "QUARVELO_LD${_flag}" _risposta)
        check_linker_flag(CXX "${_flag}" ${_risposta})
        if(${_risposta})
            target_link_options(${bersaglio} INTERFACE "${_flag}")
        endif()
    endforeach()
    include(CheckPIESupported)
    check_pie_supported()
endfunction()
