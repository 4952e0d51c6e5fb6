"use strict";
// The program's WebAssembly waits in the page as base64, apart from the
// script. Compiling it takes about as long as starting the terminal, so it
// begins first, and runs off the main thread while the terminal starts.
const programmaCompilato = (() => {
  const testo = document.getElementById("programma").textContent.trim();
  const byte = Uint8Array.fromBase64
    ? Uint8Array.fromBase64(testo)
    : Uint8Array.from(atob(testo), (c) => c.charCodeAt(0));
  return WebAssembly.compile(byte);
})();
