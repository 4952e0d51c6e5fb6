"use strict";
// The screenshots in doc/ are the Chromium tests' own, each carrying the
// text that the page showed when it was taken, in a PNG text chunk of its
// own: a test that takes one again can tell whether doc/'s still shows the
// page as it is.
const fs = require("node:fs");

const CHIAVE = "quarvelo-testo";

// PNG's CRC-32, over a chunk's type and data.
const tavola = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});
function crc32(dati) {
  let c = 0xffffffff;
  for (const b of dati) {
    c = tavola[(c ^ b) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

// The text as tEXt holds it, Latin-1: every other character escaped, as
// JSON writes it.
const inAscii = (testo) =>
  JSON.stringify(testo).replace(/[\u0080-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, "0")}`);

// The PNG `png` (a Buffer) with `testo` in a text chunk right after its
// header.
function conTesto(png, testo) {
  const dati = Buffer.from(`${CHIAVE}\0${inAscii(testo)}`, "latin1");
  const tipoEDati = Buffer.concat([Buffer.from("tEXt", "latin1"), dati]);
  const pezzo = Buffer.alloc(12 + dati.length);
  pezzo.writeUInt32BE(dati.length, 0);
  tipoEDati.copy(pezzo, 4);
  pezzo.writeUInt32BE(crc32(tipoEDati), 8 + dati.length);
  // Signature (8 bytes), then the header chunk (25).
  return Buffer.concat([png.subarray(0, 33), pezzo, png.subarray(33)]);
}

// The text that the PNG file `file` carries, or null.
function testoDi(file) {
  const png = fs.readFileSync(file);
  for (let p = 8; p + 12 <= png.length; ) {
    const lunghezza = png.readUInt32BE(p);
    const tipo = png.toString("latin1", p + 4, p + 8);
    const dati = png.subarray(p + 8, p + 8 + lunghezza);
    if (tipo === "tEXt" && dati.toString("latin1").startsWith(`${CHIAVE}\0`)) {
      return JSON.parse(dati.toString("latin1").slice(CHIAVE.length + 1));
    }
    p += 12 + lunghezza;
  }
  return null;
}

module.exports = { conTesto, testoDi };
