# cmake -DNPM=... -DSOURCE=WEB-DIR -DTREE=DIR -DALL=ON|OFF -P npm.cmake:
# the page's npm packages, exactly as WEB-DIR/package-lock.json pins them, in
# the one tree DIR that every build of this checkout shares. With ALL, also
# the test tools (the devDependencies). A tree that already holds what is
# asked for, from the same lock file, is left as it is: a build without the
# tests must not take the tools from under a build with them.
set(_lock ${SOURCE}/package-lock.json)
if(ALL)
    set(_cosa tutti)
else()
    set(_cosa per-la-pagina)
endif()
foreach(_pronto ${_cosa} tutti)
    if(EXISTS ${TREE}/${_pronto} AND EXISTS ${TREE}/package-lock.json)
        file(SHA256 ${_lock} _voluto)
        file(SHA256 ${TREE}/package-lock.json _avuto)
        if(_voluto STREQUAL _avuto)
            return()
        endif()
    endif()
endforeach()

if(ALL)
    set(_omessi)
    message(STATUS "npm ci: the page's tools and the test tools, into ${TREE}")
else()
    set(_omessi --omit=dev)
    message(STATUS "npm ci: the page's tools, into ${TREE}")
endif()
file(MAKE_DIRECTORY ${TREE})
file(REMOVE ${TREE}/tutti ${TREE}/per-la-pagina)
file(COPY ${SOURCE}/package.json ${_lock} DESTINATION ${TREE})
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error ${_omessi}
    WORKING_DIRECTORY ${TREE} COMMAND_ERROR_IS_FATAL ANY)
file(TOUCH ${TREE}/${_cosa})
