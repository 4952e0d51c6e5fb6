# Builds quarvelo for WebAssembly with Debian's emscripten (package
# emscripten): the program under node, and the page for the browser.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
