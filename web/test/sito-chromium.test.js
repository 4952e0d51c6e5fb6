"use strict";
// The site (build/web/sito/, QUARVELO_SITO) as a school would host it: its
// files as built, then the site served on the loopback to headless Chromium
// in a persistent profile, as a student's browser keeps it. Chromium must
// find it installable, it must hold a whole dialogue online and with the
// server gone, and a new version put on the server must show within two
// reloads; all with no request off the site and nothing in the console.
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { chromium } = require("playwright-core");
const c = require("./comune.js");
const m = require("./motori.js");
const s = require("./sito.js");

const cartella = process.env.QUARVELO_SITO;
const leggi = (nome) => fs.readFileSync(path.join(cartella, nome));

// A PNG's width and height, from its header.
function latiPng(byte) {
  assert.equal(byte.subarray(1, 4).toString("latin1"), "PNG");
  return `${byte.readUInt32BE(16)}x${byte.readUInt32BE(20)}`;
}

test("the site's files: an Italian manifest with relative paths, icons of the sizes it declares", () => {
  const manifesto = JSON.parse(leggi("manifest.webmanifest"));
  assert.equal(manifesto.lang, "it");
  assert.equal(manifesto.name, "quarvelo");
  assert.ok(manifesto.description.length > 10);
  assert.equal(manifesto.start_url, "./");
  assert.equal(manifesto.scope, "./");
  assert.equal(manifesto.display, "standalone");
  assert.equal(manifesto.theme_color, "#111111");
  assert.equal(manifesto.background_color, "#111111");
  const lati = manifesto.icons.map((i) => i.sizes).sort();
  assert.deepEqual([...new Set(lati)], ["192x192", "512x512"]);
  assert.ok(manifesto.icons.some((i) => i.purpose === "maskable"), "no maskable icon");
  for (const icona of manifesto.icons) {
    assert.equal(latiPng(leggi(icona.src)), icona.sizes, icona.src);
  }
  assert.equal(latiPng(leggi("apple-touch-icon.png")), "180x180");
  // An .ico's directory: how many images, then 16 bytes for each.
  const ico = leggi("favicon.ico");
  const voci = Array.from({ length: ico.readUInt16LE(4) }, (_, i) => ico[6 + 16 * i] || 256);
  assert.deepEqual(voci.sort((a, b) => a - b), [16, 32, 48]);

  const pagina = leggi("index.html").toString("utf8");
  assert.match(pagina, /<link rel="manifest" href="manifest.webmanifest">/);
  assert.match(pagina, /<link rel="apple-touch-icon" href="apple-touch-icon.png">/);
  const politica = pagina.match(/http-equiv="Content-Security-Policy" content="([^"]+)"/)[1];
  assert.match(politica, /^default-src 'none'; /);
  for (const permesso of ["img-src 'self'", "manifest-src 'self'", "worker-src 'self'"]) {
    assert.ok(politica.includes(permesso), `the policy lacks ${permesso}: ${politica}`);
  }
  assert.doesNotMatch(politica, /https?:|\*|unsafe-inline/);
  // The worker stores every file of the site, the page once, as the
  // folder's own address (the list, minified, is the one string that starts
  // with it).
  const lavoratore = leggi("sw.js").toString("utf8");
  const elenco = lavoratore.match(/"(\.\/ [^"]+)"/)[1].split(" ").sort();
  assert.deepEqual(elenco, ["./", ...fs.readdirSync(cartella).filter((f) => !["sw.js", "index.html"].includes(f))].sort());
  assert.match(lavoratore, /"[0-9a-f]{16}"/);
});

let contesto;
let profilo;
let sito;

before(async () => {
  sito = s.sitoServito();
  await sito.server.avvia();
  profilo = fs.mkdtempSync(path.join(os.tmpdir(), "quarvelo-chromium-"));
  contesto = await chromium.launchPersistentContext(profilo, { ...m.opzioniChromium, viewport: { width: 1000, height: 800 } });
});

after(async () => {
  await contesto?.close();
  await sito?.server.ferma();
  sito?.rimuovi();
  if (profilo) {
    fs.rmSync(profilo, { recursive: true, force: true });
  }
});

test("installable, a whole dialogue online and offline, and a new version within two reloads", async () => {
  const base = sito.server.indirizzo;
  const pag = contesto.pages()[0] ?? (await contesto.newPage());
  const problemi = c.sorveglia(pag, (url) => url.startsWith(base), "warning");
  const d = m.guidaPlaywright(pag);
  await pag.goto(base);
  await c.pronta(d);
  await s.controllata(d);

  const cdp = await contesto.newCDPSession(pag);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const manifesto = await cdp.send("Page.getAppManifest");
  assert.equal(manifesto.url, `${base}manifest.webmanifest`);
  assert.deepEqual(manifesto.errors, []);
  for (const icona of ["/icona-192.png", "/icona-512.png", "/apple-touch-icon.png", "/favicon.ico"]) {
    assert.ok(sito.server.richieste.includes(icona), `${icona} was never fetched`);
  }
  s.primaVisitaLeggera(sito.server);

  await c.dialoghi[0].prova(d);
  await s.senzaRete(d, sito.server, () => pag.reload());
  // The folder's index.html is the same stored page.
  await pag.goto(`${base}index.html`);
  await c.pronta(d);

  // A new version on the host: a changed page, and so a new worker.
  const cambia = (nome, da, a) => {
    const file = path.join(sito.cartella, nome);
    fs.writeFileSync(file, fs.readFileSync(file, "utf8").replace(da, a));
  };
  cambia("index.html", "<h1>quarvelo</h1>", "<h1>quarvelo nuovo</h1>");
  cambia("sw.js", /"[0-9a-f]{16}"/, '"nuova"');
  await sito.server.avvia();
  let ricariche = 0;
  while ((await d.valuta("document.querySelector('h1').textContent")) !== "quarvelo nuovo") {
    assert.ok(ricariche < 2, "the new version did not show within two reloads");
    await pag.reload();
    ricariche += 1;
  }
  await c.trascrizione(d, /^QUARVELO\n\ninserisci la frase:\n$/);
  // The old copy is gone; only the new version's is kept.
  await c.attendi(d, "caches.keys().then((nomi) => nomi.join(' | '))", /^quarvelo http:\/\/127\.0\.0\.1:\d+\/ nuova$/);
  assert.deepEqual(problemi, []);
});
