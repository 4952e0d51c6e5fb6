"use strict";
// Chromium made to stand for the oldest engines that run WebAssembly
// (Chrome 57, Firefox 52, Safari 11): what came after them is taken away
// before the page's script runs. Where the page can do without, a whole
// dialogue runs, and Ricomincia; where it cannot, it says so in Italian,
// throwing nothing.
const assert = require("node:assert/strict");
const c = require("./comune.js");
const { sullaPaginaPreparata } = require("./chromium.js");
const { INIZIO } = require("./modello.js");

// What those engines lack, as a script run before the page's: the DOM's and
// the language's later functions; the paint timing that Safari 11 does not
// have; and older Chrome's refusal (114's still) to compile or instantiate
// more than 4 KiB of WebAssembly at once on the page's thread.
// Not BigInt or globalThis (Chrome 67 and 71): the driver's own scripts
// need them.
const PIU_VECCHIO = `(() => {
  for (const [dove, nomi] of [
    [Element.prototype, ["replaceChildren", "replaceWith", "toggleAttribute"]],
    [Document.prototype, ["replaceChildren"]],
    [DocumentFragment.prototype, ["replaceChildren"]],
    [window, ["ResizeObserver", "structuredClone", "queueMicrotask", "AbortController", "AbortSignal",
              "WeakRef", "FinalizationRegistry", "requestIdleCallback"]],
    [String.prototype, ["replaceAll", "at", "matchAll", "trimStart", "trimEnd"]],
    [Array.prototype, ["at", "flat", "flatMap", "findLast", "findLastIndex"]],
    [Object, ["hasOwn", "fromEntries"]],
    [Promise.prototype, ["finally"]],
    [Promise, ["allSettled", "any"]],
    [Uint8Array, ["fromBase64"]],
  ]) {
    for (const nome of nomi) {
      delete dove[nome];
    }
  }
  Object.defineProperty(window, "visualViewport", { value: undefined });
  const tipi = performance.getEntriesByType.bind(performance);
  performance.getEntriesByType = (tipo) => (tipo === "paint" ? [] : tipi(tipo));
  const { Module, Instance } = WebAssembly;
  const rifiuta = (cosa) => {
    throw new RangeError(cosa + " is disallowed on the main thread, if the buffer size is larger than 4KB.");
  };
  WebAssembly.Module = function (byte) {
    return byte.byteLength > 4096 ? rifiuta("WebAssembly.Compile") : new Module(byte);
  };
  WebAssembly.Instance = () => rifiuta("WebAssembly.Instance");
})();`;

// On a phone, as an old tablet.
const dopo = (prima, prova) => sullaPaginaPreparata(prima, prova, "telefono");

c.prova("without what came after the first engines to run WebAssembly, a whole dialogue runs, and Ricomincia", () =>
  dopo(PIU_VECCHIO, async (d) => {
    assert.equal(await d.valuta("typeof ResizeObserver + typeof Element.prototype.replaceChildren"), "undefinedundefined");
    await c.pronta(d);
    await c.dialoghi[0].prova(d);
    const ricomincia = c.dialoghi.find((x) => x.nome.startsWith("Ricomincia starts again"));
    await d.clicca("#ricomincia");
    await c.pronta(d);
    await ricomincia.prova(d);
  }));

// What the page cannot run without (WebAssembly itself is
// chromium-dialoghi's), taken away as well: it keeps its first screen, says
// so, leaves the field closed, and the keys typed go nowhere.
const NON_QUI =
  /^Questo browser non può eseguire quarvelo: è troppo vecchio, o tiene disattivato WebAssembly\. Prova con un altro browser, o aggiorna questo; su iPhone e iPad, escludi la pagina dalla modalità di isolamento\.( \(.+\))?$/;
const senza = {
  TextDecoder: "delete window.TextDecoder",
  TextEncoder: "delete window.TextEncoder",
  // Any other failure while the console is set up.
  "a ResizeObserver that throws": "window.ResizeObserver = function () { throw new Error('rotto'); }",
};
for (const [cosa, prima] of Object.entries(senza)) {
  c.prova(`without ${cosa}, the page says in Italian that it cannot run here, and throws nothing`, () =>
    dopo(`${PIU_VECCHIO}\n${prima}`, async (d) => {
      const detto = await c.stato(d, NON_QUI);
      // The engine's words only for a failure that the page did not foresee.
      assert.equal(/\(Error: rotto\)$/.test(detto), cosa.includes("throws"), detto);
      assert.equal(await d.valuta(c.TRASCRIZIONE), INIZIO);
      assert.equal(await d.valuta("document.getElementById('riga').readOnly"), true);
      await d.scrivi("uno\n");
      assert.equal(await d.valuta(c.CAMPO), "");
    }));
}
