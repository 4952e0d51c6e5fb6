// Standard input for the command-line build under node: asynchronous reads
// of descriptor 0, so that the program waits as it does in the page.
Module["leggiIngresso"] = (quanti) =>
  new Promise((risolvi) => {
    const fs = require("fs");
    const buffer = Buffer.alloc(quanti);
    const prova = () =>
      fs.read(0, buffer, 0, quanti, null, (errore, letti) => {
        if (!errore) {
          risolvi(new Uint8Array(buffer.buffer, buffer.byteOffset, letti));
        } else if (errore.code === "EAGAIN") {
          // A non-blocking input inherited from the caller: node cannot
          // wait on it, so look again shortly.
          setTimeout(prova, 5);
        } else {
          risolvi(errore.code);
        }
      });
    prova();
  });
