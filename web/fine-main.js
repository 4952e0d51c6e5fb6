// Emscripten 3.1.6 ends the run when main returns only if main never waited.
// This program's main waits on a promise for every read (Asyncify), so end
// the run here, with main's status, as a native return from main would:
// standard output flushed, atexit handlers run, onExit told. A main that
// calls exit itself has ended the run already.
Module["postRun"] = [].concat(Module["postRun"] || [], () => {
  if (Asyncify.currData === null) {
    return;
  }
  const finito = (errore) => {
    if (!(errore instanceof ExitStatus)) {
      throw errore;
    }
  };
  Asyncify.whenDone().then((stato) => {
    // Emscripten 6 resolves here even after main called exit while it
    // waited: that run has ended already, and its status stands.
    if (ABORT) {
      return;
    }
    try {
      // exitJS in emscripten 3.1.69 (Debian 13), exit in 3.1.6 (Debian 12).
      (typeof exitJS === "function" ? exitJS : exit)(stato);
    } catch (errore) {
      finito(errore);
    }
  }, finito);
});
