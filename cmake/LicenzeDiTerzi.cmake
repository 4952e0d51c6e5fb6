# cmake -DMAPPA=MAP -DUSCITA=FILE -P LicenzeDiTerzi.cmake: writes FILE, the
# licences of what the linker took from others into quarvelo.exe, as its
# link map MAP records it (every archive member pulled in, every object
# loaded): for each Debian package that those files came from, its name,
# the files, and its copyright file as Debian ships it. A file that no
# package owns (no dpkg here, or a toolchain of its own) is named with no
# text, which the Windows package's check refuses. CR LF, for Notepad.
file(STRINGS ${MAPPA} _righe)
set(_file)
set(_membri OFF)
foreach(_riga IN LISTS _righe)
    if(_riga MATCHES "^Archive member included")
        set(_membri ON)
    elseif(_riga MATCHES "^(Discarded input sections|Allocating common symbols|Memory Configuration)")
        set(_membri OFF)
    # The build's own archive is the one named by a relative path.
    elseif(_membri AND _riga MATCHES "^(/[^ ]*\\.a)\\(")
        list(APPEND _file "${CMAKE_MATCH_1}")
    elseif(_riga MATCHES "^LOAD (/.*\\.o)$")
        list(APPEND _file "${CMAKE_MATCH_1}")
    endif()
endforeach()

find_program(DPKG_QUERY dpkg-query)
set(_pacchetti)
set(_orfani)
foreach(_f IN LISTS _file)
    get_filename_component(_vero "${_f}" REALPATH)
    get_filename_component(_nome "${_f}" NAME)
    set(_pacchetto)
    if(DPKG_QUERY)
        execute_process(COMMAND ${DPKG_QUERY} -S "${_vero}" OUTPUT_VARIABLE _risposta
            RESULT_VARIABLE _esito ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(_esito EQUAL 0 AND _risposta MATCHES "^([^:, ]+)")
            set(_pacchetto ${CMAKE_MATCH_1})
        endif()
    endif()
    if(_pacchetto)
        list(APPEND _pacchetti ${_pacchetto})
        list(APPEND _di_${_pacchetto} ${_nome})
    else()
        list(APPEND _orfani ${_nome})
    endif()
endforeach()
list(REMOVE_DUPLICATES _pacchetti)
list(SORT _pacchetti)

set(_testo "quarvelo.exe holds code that the linker took from these libraries of\n\
others. Each Debian package they came from is named with the files taken\n\
from it, and its copyright file follows, as Debian ships it.\n")
foreach(_pacchetto IN LISTS _pacchetti)
    list(REMOVE_DUPLICATES _di_${_pacchetto})
    list(SORT _di_${_pacchetto})
    list(JOIN _di_${_pacchetto} " " _nomi)
    file(READ /usr/share/doc/${_pacchetto}/copyright _copyright)
    string(SHA256 _impronta "${_copyright}")
    string(APPEND _testo "\n==== ${_pacchetto}: ${_nomi} ====\n\n")
    # Packages of one source share one copyright file: it is written once.
    if(DEFINED _gia_${_impronta})
        string(APPEND _testo "Its copyright file is that of ${_gia_${_impronta}}, above.\n")
    else()
        set(_gia_${_impronta} ${_pacchetto})
        string(APPEND _testo "${_copyright}")
    endif()
endforeach()
if(_orfani)
    list(REMOVE_DUPLICATES _orfani)
    list(SORT _orfani)
    list(JOIN _orfani " " _nomi)
    string(APPEND _testo "\n==== no licence found for: ${_nomi} ====\n")
endif()
string(REPLACE "\r\n" "\n" _testo "${_testo}")
string(REPLACE "\n" "\r\n" _testo "${_testo}")
file(WRITE ${USCITA} "${_testo}")
