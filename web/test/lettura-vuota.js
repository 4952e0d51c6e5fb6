"use strict";
// Preloaded into the command-line build by ingresso-node.test.js. It leaves
// standard input non-blocking, as a caller may (node's own process.stdin
// does so, without reading from it), and the first time a read of it finds
// nothing there yet, it says so on descriptor 3, before the program hears.
const fs = require("node:fs");

void process.stdin;
const leggi = fs.read;
let detto = false;
fs.read = function (fd, ...resto) {
  const risposta = resto.pop();
  return leggi.call(this, fd, ...resto, (errore, ...esito) => {
    if (fd === 0 && errore && !detto) {
      detto = true;
      fs.writeSync(3, `${errore.code}\n`);
    }
    risposta(errore, ...esito);
  });
};
